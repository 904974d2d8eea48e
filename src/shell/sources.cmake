# Sources of the shell (main window, hub, login, business information).
list(APPEND VAREN_WIDGETS_SOURCES
  shell/FrmMain.cpp
)
