#pragma once

#include <string>

// Rows of the model database as the program holds them. Text is UTF-8;
// numbers are 32-bit. A freshly built record has every number 0 and every
// text empty.

// t_profile_data
struct Profile {
  int id = 0;
  std::string name{};
  std::string app{};
  int type = 0;
  int status = 0;  // 1 = the active profile
  bool operator==(const Profile&) const = default;
};

// t_key_macro_data: one key's function in one profile and Fn layer. The five
// fields from macro_type on describe what the key does.
struct KeyAssignment {
  int key_id = 0;
  int profile = 0;
  int fn_layer = 0;
  int key_code = 0;
  int layout_value = 0;
  std::string layout_desc{};
  int macro_type = 0;
  int macro_value = 0;
  int macro_value2 = 0;
  int macro_value3 = 0;
  std::string macro_desc{};
  bool operator==(const KeyAssignment&) const = default;
};

// t_key_otherdata: the texts of a key function that carries text; a key
// function refers to it by id through its macro_value.
struct KeyOtherData {
  int macro_value = 0;
  std::string macro_desc{};
  std::string param{};
  int type = 0;
  bool operator==(const KeyOtherData&) const = default;
};

// t_light_data: the stored parameters of one light mode of a profile.
struct LightSetting {
  int light_id = 0;
  int profile = 0;
  std::string name{};
  int mode = 0;
  int brightness = 0;
  int speed = 0;
  int direction = 0;
  int colorful = 0;
  int colorindex = 0;
  int color_value = 0;
  int config_func = 0;
  int reserved = 0;
  int status = 0;  // 1 = the active mode
  bool operator==(const LightSetting&) const = default;
};

// t_key_light_data: the colour of one key in a custom colour layout.
struct KeyLight {
  int keylight_id = 0;
  int profile = 0;
  int light_id = 0;
  int key_code = 0;
  int key_rgb = 0;  // 0x00BBGGRR
  bool operator==(const KeyLight&) const = default;
};

// t_macro_data
struct Macro {
  int macro_id = 0;
  std::string name{};
  int link_count = 0;
  int play_times = 0;
  int delay_type = 0;
  int delay_time = 0;
  bool operator==(const Macro&) const = default;
};

// t_macrorecord: one event of a macro; a macro's events are ordered by
// record_index.
struct MacroRecord {
  int record_id = 0;
  int macro_id = 0;
  int type = 0;
  int record_index = 0;
  int value = 0;
  int delay_time = 0;  // milliseconds after the event
  std::string desc{};
  bool operator==(const MacroRecord&) const = default;
};

// t_musiclayer_data, without its sel column.
struct MusicLayer {
  int layer_id = 0;
  int profile = 0;
  std::string name{};
  int deviceindex = 0;
  int foremode = 0;
  int fore_amplitude = 0;
  int backmode = 0;
  int backb_right = 0;
  bool operator==(const MusicLayer&) const = default;
};

// t_configdata: a key/value setting of a profile.
struct ConfigEntry {
  int config_id = 0;
  int profile = 0;
  std::string key{};
  std::string value{};
  bool operator==(const ConfigEntry&) const = default;
};
