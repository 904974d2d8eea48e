# The number entry controls shared by the entry windows.
list(APPEND VAREN_WIDGETS_SOURCES
  sales/NumEdit.cpp
)
