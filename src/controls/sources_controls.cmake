# The custom controls the windows share (side panel, side menu bar, notification pop-up, link label,
# size grip) and the keyboard navigation between controls.
list(APPEND VAREN_WIDGETS_SOURCES
  controls/DateEdit.cpp
  controls/ExBar.cpp
  controls/FocusNavigation.cpp
  controls/LinkLabel.cpp
  controls/NotifyPopup.cpp
  controls/SidePanel.cpp
  controls/SizeGrip.cpp
)
