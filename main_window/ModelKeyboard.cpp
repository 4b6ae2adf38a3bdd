#include "main_window/ModelKeyboard.h"

#include <string>

#include "KeyboardCtrl.h"
#include "keyboard_model/KeyboardPictureSink.h"
#include "keyboard_model/ModelState.h"
#include "session/PageInterfaces.h"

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

}  // namespace

void ShowModelKeyboard(const ModelView& model, KeyboardCtrl& control, uint32_t pageFlag, KeyboardLayout& layout) {
  // The session read the model file once with the model; the page shows
  // what it read.
  layout = *model.Layout();
  ControlPicture sink(control);
  sink.ClearItems();
  // On a page the model does not show, the page must not go on showing
  // another model's picture and keys.
  if (!(model.Model().pageFlags & pageFlag)) {
    sink.SetPicture({}, {}, 0, 0);
    return;
  }
  sink.SetPicture(layout.pictureRect, layout.image, layout.width, layout.height);
  for (const LayoutKey& key : layout.keys) sink.AddKeyItem(key.label, key.description, key.code, key.rect, key.icon);
}
