# Customer groups: the group store with its rules, and the group window.
list(APPEND VAREN_CORE_SOURCES
  customers/GroupStore.cpp
)
list(APPEND VAREN_WIDGETS_SOURCES
  customers/FrmCustGroupCode.cpp
)
