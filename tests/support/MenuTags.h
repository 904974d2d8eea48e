#pragma once
#include <QStringList>

// The menu-bar items of the main window by the grade tag the design gives them: 1 = master only,
// 2 = staff too, untagged = always.
inline const QStringList kMenuTag1 = {"MenuAccount", "MenuGroupCode", "MenuCustReport", "MenuDormCustReport",
                                      "MenuGoodsCode", "MenuCompanyAdd", "menuBuy", "MenuReportJaego",
                                      "MenuGoodsReport", "MenuEmployee", "MenuReader", "MenuUserInfo",
                                      "MenuBackup", "MenuReCalculateofDays"};
inline const QStringList kMenuTag2 = {"MenuSchedule", "MenuLogOff", "MenuCustAdd", "MenuCustFind",
                                      "MenuNoneCustSales", "MenuTimeSheet", "MenuFJuso", "MenuUserList"};
inline const QStringList kMenuUntagged = {"MenuQuit", "menuHolizon", "MenuCascade", "MenuMaxSize",
                                          "MenuAllMinlize", "MenuNormalSize", "MeuAllClose", "MenuBgImage",
                                          "MenuAbout", "MenuHelpView", "MenuUtilDownload", "MenuProgUpdate",
                                          "MenuBlog", "MenuDalmo"};
