/*
 * Extends the base control with a title, a font, a text colour, alignment and an optional skin
 * image strip, and draws them through MRender. Each setter stores its value and, when the control
 * is visible, asks for a repaint through RequestRedraw. The font family is resolved through the
 * manager's font cache only when a font is needed, and the result is kept in m_resolvedFamily
 * until SetTextFont clears it. Images come from the manager's skin cache as strips of equal
 * frames, and DrawSkinFrame cuts one frame out of the strip.
 */
#include "MControlFont.h"

#include "Manager.h"
#include "PaintManager.h"

MControlFont::MControlFont(MObject* parent, UINT id, CRect rect, const std::string& title, int visible, int enabled,
                           int mouseResponse)
    : MControl(parent, id, rect, visible, enabled, mouseResponse),
      m_title(title),
      m_fontName(Manager::GetFontName()),
      m_fontSize(Manager::GetFontWidth()) {}

void MControlFont::RequestRedraw() {
  if (m_visible) UpdateControl(1, 0);
}

void MControlFont::SetTextFont(const std::string& fontName) {
  m_fontName = fontName;
  m_resolvedFamily.clear();
  RequestRedraw();
}

void MControlFont::SetTextColor(ARGB colour) {
  m_textColour = colour;
  RequestRedraw();
}

int MControlFont::SetImage(UINT resId, int count) {
  if (!m_manager) return 0;
  auto record = m_manager->Skins().AddResImgResInfo(resId, count);
  if (!record || !record->image) return 0;
  m_image = record;
  m_frameWidth = record->frameWidth;
  m_frameHeight = record->frameHeight;
  m_imageCount = record->count;
  // An image loaded from a resource keeps no file path. The file overload below records the name
  // instead.
  m_imagePath.clear();
  RequestRedraw();
  return 1;
}

int MControlFont::SetImage(const std::string& fileName, int count) {
  if (!m_manager) return 0;
  auto record = m_manager->AddImgResInfo(fileName, count);
  if (!record || !record->image) return 0;
  m_image = record;
  m_frameWidth = record->frameWidth;
  m_frameHeight = record->frameHeight;
  m_imageCount = record->count;
  m_imagePath = fileName;
  RequestRedraw();
  return 1;
}

void MControlFont::SetTitle(const std::string& title) {
  SetControlTitle(title);
  ClearGDIFont();
  RequestRedraw();
}

void MControlFont::SetAlignment(UINT hAlign) {
  m_hAlign = hAlign;
  RequestRedraw();
}

void MControlFont::SetVAlignment(UINT vAlign) {
  m_vAlign = vAlign;
  RequestRedraw();
}

void MControlFont::SetAlignment(UINT hAlign, UINT vAlign) {
  m_hAlign = hAlign;
  m_vAlign = vAlign;
  RequestRedraw();
}

void MControlFont::SetFont(const std::string& name, int size, int style) {
  m_fontName = name;
  m_fontSize = size;
  m_fontStyle = style;
  ClearGDIFont();
  RequestRedraw();
}

void MControlFont::SetFontStyle(int style) {
  m_fontStyle = style;
  RequestRedraw();
}

void MControlFont::SetFontWidth(int size) {
  m_fontSize = size;
  RequestRedraw();
}

std::string MControlFont::GetFontFamily(const std::string& name) {
  // Without a window there is no font cache; the name itself lets
  // fontconfig pick the face.
  return m_manager ? m_manager->FindTempFont(name) : name;
}

MFont MControlFont::GetGDIFont() {
  // Resolution runs once and is cached. If it returns an empty family, the raw font name is used
  // and resolution is tried again on the next call.
  if (m_resolvedFamily.empty()) m_resolvedFamily = GetFontFamily(m_fontName);
  MFont font;
  font.family = m_resolvedFamily.empty() ? m_fontName : m_resolvedFamily;
  font.size = m_fontSize;
  font.style = m_fontStyle;
  return font;
}

void MControlFont::DrawSkinFrame(MDC& dc, const CRect& dest, int frame, int corner) {
  const MImage* image = GetImage();
  if (!image || m_frameWidth <= 0) return;
  // A frame outside the strip falls back to the first one. The source x is frame × frame width, so
  // frame 2 of 30-pixel frames starts at 60.
  if (frame < 0 || frame >= m_imageCount) frame = 0;
  MRender::DrawImageFrame(dc, image, dest, frame * m_frameWidth, 0, m_frameWidth, m_frameHeight, corner);
}

void MControlFont::DrawTitle(MDC& dc, const CRect& rect, ARGB colour, UINT extraFormat) {
  if (m_title.empty()) return;
  // Horizontal and vertical alignment and any extra flags are combined into one format value with
  // bitwise OR.
  MRender::DrawText(dc, rect, m_title, colour, GetGDIFont(), m_hAlign | m_vAlign | extraFormat);
}

bool MControlFont::LoadIconStrip(const std::string& name, int count, std::shared_ptr<MImage>& icon, int& width,
                                 int& height) {
  // SkinPath refuses names that would leave the skin folder.
  const std::string path = MSkinCache::SkinPath(name);
  if (path.empty()) return false;
  auto image = MRender::LoadImageFromFile(path);
  // A count below 1 is treated as 1. Each icon is the image width divided by count, so a 96-pixel
  // strip of 4 gives 24. The load fails when the division gives 0, meaning the image is narrower
  // than count.
  if (count < 1) count = 1;
  if (!image || image->Width() / count <= 0) return false;
  width = image->Width() / count;
  height = image->Height();
  icon = std::move(image);
  return true;
}
