# The navigation hub and the MDI tab bar.
list(APPEND VAREN_WIDGETS_SOURCES
  shell/MyMenu.cpp
  shell/MdiTabBar.cpp
)
