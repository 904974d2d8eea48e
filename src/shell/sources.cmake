# Sources of the shell (main window and the registration of the work windows) and its platform parts.
list(APPEND VAREN_WIDGETS_SOURCES
  shell/FrmMain.cpp
  shell/WorkWindows.cpp
  platform/SingleInstance.cpp
)
list(APPEND VAREN_CORE_SOURCES
  platform/ProcessList.cpp
)
