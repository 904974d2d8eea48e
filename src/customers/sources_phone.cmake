# Phone numbers: the stored shape (also for the caller-ID drivers) and the entry control.
list(APPEND VAREN_CORE_SOURCES
  customers/PhoneFormat.cpp
)
list(APPEND VAREN_WIDGETS_SOURCES
  customers/PhoneEdit.cpp
)
