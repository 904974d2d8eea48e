# Operator login and the operator list.
list(APPEND VAREN_CORE_SOURCES shell/Operators.cpp)
list(APPEND VAREN_WIDGETS_SOURCES shell/FrmLogIn.cpp shell/FrmUserList.cpp)
