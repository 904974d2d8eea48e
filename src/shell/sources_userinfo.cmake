# Business information (with the receipt logo) and the about window.
list(APPEND VAREN_CORE_SOURCES
  shell/UserInfoStore.cpp
  shell/ReleaseNotes.cpp
)
list(APPEND VAREN_WIDGETS_SOURCES
  shell/FrmUserInfo.cpp
  shell/FrmAbout.cpp
)
