# Operator login and the operator list; the rights of the grades.
list(APPEND VAREN_CORE_SOURCES shell/Operators.cpp shell/Rights.cpp)
list(APPEND VAREN_WIDGETS_SOURCES shell/FrmLogIn.cpp shell/FrmUserList.cpp shell/FrmUserListInput.cpp)
