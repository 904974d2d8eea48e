# Solar/lunar calendar, anniversaries and the yearly recalculation.
list(APPEND VAREN_CORE_SOURCES
  office/SolarLunar.cpp
  office/Anniversary.cpp
)
list(APPEND VAREN_WIDGETS_SOURCES
  office/FrmReCalculateDays.cpp
)
