#include "main_window/ModelKeyboard.h"

#include <string>

#include "KeyboardCtrl.h"
#include "keyboard_model/KeyboardPictureSink.h"
#include "main_window/KeyboardDlg.h"

namespace {

// The sink the layout reader fills: it hands the picture and the keys to a
// keyboard control. The picture's place in the page is the page's own
// layout; the control centres the picture in its rectangle.
class ControlPicture : public KeyboardPictureSink {
 public:
  explicit ControlPicture(KeyboardCtrl& control) : m_control(control) {}
  void ClearItems() override { m_control.ClearItem(); }
  void AddKeyItem(const std::string& label, const std::string& description, int code, const KeyRect& rect,
                  const std::string& icon) override {
    m_control.AddKeyItem(label, description, static_cast<uint32_t>(code),
                         CRect(rect.left, rect.top, rect.right, rect.bottom), icon);
  }
  void SetPicture(const KeyRect&, const std::string& image, int width, int height) override {
    m_control.SetKeyboardImage(image);
    m_control.SetWidthAndHeight(width, height);
  }

 private:
  KeyboardCtrl& m_control;
};

const DeviceInfo* FindModel(const Configuration& config, int deviceType) {
  for (const DeviceInfo& model : config.Models()) {
    if (model.deviceType == deviceType) return &model;
  }
  return nullptr;
}

}  // namespace

void ShowModelKeyboard(KeyboardDlg& window, KeyboardCtrl& control, uint32_t pageFlag, KeyboardLayout& layout) {
  const Configuration& config = window.Config();
  const DeviceInfo* model = FindModel(config, config.Model().deviceType);
  ControlPicture sink(control);
  const KeyboardPicture pictures[] = {{pageFlag, &sink}};
  const uint32_t flags = config.Model().pageFlags;
  const bool read = model && LoadKeyboardLayoutFile(config.ModelFilePath(model->layoutName), flags, pictures, layout);
  if (!read) layout.Clear();
  // Without a file, or on a page the model does not show, the page must not
  // go on showing another model's picture and keys.
  if (!read || !(flags & pageFlag)) {
    sink.ClearItems();
    sink.SetPicture({}, {}, 0, 0);
  }
}
