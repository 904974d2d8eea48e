# The shell: the main window with its menu table, the registration of the work windows, and its
# platform parts.
list(APPEND VAREN_WIDGETS_SOURCES
  shell/FrmBlog.cpp
  shell/FrmMain.cpp
  shell/WorkWindows.cpp
  platform/NetworkState.cpp
  platform/SingleInstance.cpp
)
list(APPEND VAREN_CORE_SOURCES
  shell/MainMenuTable.cpp
  platform/ProcessList.cpp
)
# The web window.
list(APPEND VAREN_WIDGETS_LIBS Qt6::WebEngineWidgets)
