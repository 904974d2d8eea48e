# The call list of the caller-ID service.
list(APPEND VAREN_CORE_SOURCES
  devices/CallLogStore.cpp
)
