# Sources of the group-gain, correction and colour-temperature steps.
set(AWB_GAIN_SOURCES gain_placeholder.cc)
