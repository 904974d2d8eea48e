# Sources of the shell (main window and the registration of the work windows) and its platform parts.
list(APPEND VAREN_WIDGETS_SOURCES
  shell/FrmBlog.cpp
  shell/FrmMain.cpp
  shell/WorkWindows.cpp
  platform/NetworkState.cpp
  platform/SingleInstance.cpp
)
list(APPEND VAREN_CORE_SOURCES
  platform/ProcessList.cpp
)
# The web window.
list(APPEND VAREN_WIDGETS_LIBS Qt6::WebEngineWidgets)
