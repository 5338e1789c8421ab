# Sources of the group-gain, correction and colour-temperature steps.
set(AWB_GAIN_SOURCES
  awb_color_temp.cc
  awb_correction_tables.cc
  awb_ct_correction.cc
  awb_gain_limit.cc
  awb_gain_limit_geometry.cc
  awb_green_limit.cc
  awb_group_gain.cc
  awb_group_init.cc
  awb_group_limit.cc
  awb_group_mix.cc
  awb_group_variance.cc
  awb_low_bv.cc
  awb_low_temp.cc
  awb_prefer_color.cc)
