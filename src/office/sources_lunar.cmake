# Solar/lunar calendar, anniversaries and the yearly recalculation; the schedule notes.
list(APPEND VAREN_CORE_SOURCES
  office/ScheduleStore.cpp
  office/SolarLunar.cpp
  office/Anniversary.cpp
)
list(APPEND VAREN_WIDGETS_SOURCES
  office/FrmReCalculateDays.cpp
)
