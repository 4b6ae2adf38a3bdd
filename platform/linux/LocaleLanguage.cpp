#include "platform/linux/LocaleLanguage.h"

#include <cstdlib>
#include <string_view>

namespace platform {

namespace {

struct LocaleId {
  std::string_view name;  // "ll_TT" or "ll"
  int id;
};

// Language and territory → Windows language id. A bare language maps to the
// id Windows uses as that language's default.
constexpr LocaleId kLocaleIds[] = {
    {"ar_SA", 1025}, {"bg_BG", 1026}, {"ca_ES", 1027}, {"zh_TW", 1028}, {"cs_CZ", 1029},
    {"da_DK", 1030}, {"de_DE", 1031}, {"el_GR", 1032}, {"en_US", 1033}, {"fi_FI", 1035},
    {"fr_FR", 1036}, {"he_IL", 1037}, {"hu_HU", 1038}, {"is_IS", 1039}, {"it_IT", 1040},
    {"ja_JP", 1041}, {"ko_KR", 1042}, {"nl_NL", 1043}, {"nb_NO", 1044}, {"pl_PL", 1045},
    {"pt_BR", 1046}, {"ro_RO", 1048}, {"ru_RU", 1049}, {"hr_HR", 1050}, {"sk_SK", 1051},
    {"sq_AL", 1052}, {"sv_SE", 1053}, {"th_TH", 1054}, {"tr_TR", 1055}, {"ur_PK", 1056},
    {"id_ID", 1057}, {"uk_UA", 1058}, {"be_BY", 1059}, {"sl_SI", 1060}, {"et_EE", 1061},
    {"lv_LV", 1062}, {"lt_LT", 1063}, {"fa_IR", 1065}, {"vi_VN", 1066}, {"hy_AM", 1067},
    {"eu_ES", 1069}, {"mk_MK", 1071}, {"af_ZA", 1078}, {"ka_GE", 1079}, {"hi_IN", 1081},
    {"ms_MY", 1086}, {"kk_KZ", 1087}, {"sw_KE", 1089}, {"bn_IN", 1093}, {"ta_IN", 1097},
    {"mn_MN", 1104}, {"gl_ES", 1110}, {"zh_CN", 2052}, {"de_CH", 2055}, {"en_GB", 2057},
    {"es_MX", 2058}, {"fr_BE", 2060}, {"it_CH", 2064}, {"nl_BE", 2067}, {"nn_NO", 2068},
    {"pt_PT", 2070}, {"sr_RS", 2074}, {"sv_FI", 2077}, {"zh_HK", 3076}, {"de_AT", 3079},
    {"en_AU", 3081}, {"es_ES", 3082}, {"fr_CA", 3084}, {"zh_SG", 4100}, {"de_LU", 4103},
    {"en_CA", 4105}, {"fr_CH", 4108}, {"zh_MO", 5124}, {"en_NZ", 5129}, {"en_IE", 6153},
    {"es_AR", 11274}, {"es_CO", 9226}, {"es_CL", 13322}, {"en_IN", 16393},
    // Bare languages.
    {"ar", 1025}, {"bg", 1026}, {"ca", 1027}, {"cs", 1029}, {"da", 1030}, {"de", 1031},
    {"el", 1032}, {"en", 1033}, {"es", 3082}, {"fi", 1035}, {"fr", 1036}, {"he", 1037},
    {"hu", 1038}, {"is", 1039}, {"it", 1040}, {"ja", 1041}, {"ko", 1042}, {"nl", 1043},
    {"nb", 1044}, {"no", 1044}, {"pl", 1045}, {"pt", 1046}, {"ro", 1048}, {"ru", 1049},
    {"hr", 1050}, {"sk", 1051}, {"sq", 1052}, {"sv", 1053}, {"th", 1054}, {"tr", 1055},
    {"ur", 1056}, {"id", 1057}, {"uk", 1058}, {"be", 1059}, {"sl", 1060}, {"et", 1061},
    {"lv", 1062}, {"lt", 1063}, {"fa", 1065}, {"vi", 1066}, {"hy", 1067}, {"eu", 1069},
    {"mk", 1071}, {"af", 1078}, {"ka", 1079}, {"hi", 1081}, {"ms", 1086}, {"kk", 1087},
    {"sw", 1089}, {"bn", 1093}, {"ta", 1097}, {"mn", 1104}, {"gl", 1110}, {"zh", 2052},
    {"nn", 2068}, {"sr", 2074},
};

constexpr int kEnglishUnitedStates = 1033;

int Find(std::string_view name) {
  for (const LocaleId& entry : kLocaleIds) {
    if (entry.name == name) return entry.id;
  }
  return 0;
}

}  // namespace

int LanguageIdFromLocale(const std::string& locale) {
  // language[_territory][.codeset][@modifier]
  std::string_view name = locale;
  name = name.substr(0, name.find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX") return kEnglishUnitedStates;
  if (int id = Find(name)) return id;
  if (int id = Find(name.substr(0, name.find('_')))) return id;
  return kEnglishUnitedStates;
}

std::string MessagesLocaleFromEnvironment() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return value;
  }
  return {};
}

}  // namespace platform
