# The navigation hub and the MDI tab bar; the table of the windows it opens.
list(APPEND VAREN_CORE_SOURCES shell/WindowId.cpp)
list(APPEND VAREN_WIDGETS_SOURCES
  shell/MyMenu.cpp
  shell/MdiTabBar.cpp
)
