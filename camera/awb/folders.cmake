# The library's folders, one per stage; each is an include directory, so a
# header is named by its file name alone.
set(AWB_FOLDERS
  base
  flash
  gains
  groups
  modes
  smoothing
  statistics
  tuning
)
