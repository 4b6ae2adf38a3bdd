#pragma once

#include <memory>
#include <string>

#include "MControl.h"
#include "MRender.h"
#include "MSkinCache.h"

// A control with a title, a font, a text colour, an alignment and a skin
// picture: a horizontal strip of `count` equal frames, one per visual state
// (buttons: normal, hover, pressed, disabled).
class MControlFont : public MControl {
 public:
  // The grey of a disabled control's title.
  static constexpr ARGB kDisabledTextColour = 0xFF808080;

  MControlFont(MObject* parent, UINT id, CRect rect, const std::string& title, int visible, int enabled,
               int mouseResponse);

  // --- Overridables appended to the control's.
  virtual void SetTextFont(const std::string& fontName);
  virtual void SetTextColor(ARGB colour);
  // A picture built into the library (scroll bars) as the skin strip.
  virtual int SetImage(UINT resId, int count);
  // A skin picture by name; 0 when it cannot be loaded (the previous
  // picture stays).
  virtual int SetImage(const std::string& fileName, int count);

  void SetTitle(const std::string& title);
  const std::string& GetTitle() const { return m_title; }
  void SetAlignment(UINT hAlign);
  void SetVAlignment(UINT vAlign);
  void SetAlignment(UINT hAlign, UINT vAlign);
  void GetAlignment(UINT& hAlign, UINT& vAlign) const {
    hAlign = m_hAlign;
    vAlign = m_vAlign;
  }
  void SetFont(const std::string& name, int size, int style);
  const std::string& GetTextFont() const { return m_fontName; }
  void SetFontStyle(int style);
  int GetFontStyle() const { return m_fontStyle; }
  void SetFontWidth(int size);
  int GetFontWidth() const { return m_fontSize; }
  ARGB GetTextColor() const { return m_textColour; }
  // The family this control's text is drawn with (the window's cached
  // family for the font name); empty when the system has none.
  std::string GetFontFamily(const std::string& name);
  // The font to hand to the text functions: family, size and style.
  MFont GetGDIFont();
  void ClearGDIFont() { m_resolvedFamily.clear(); }
  void SetTextRenderingHint(int hint) { m_renderingHint = hint; }
  void SetImageCount(int count) { m_imageCount = count < 1 ? 1 : count; }
  int GetImageCount() const { return m_imageCount; }
  CSize GetImageSize() const { return {m_frameWidth, m_frameHeight}; }
  const std::string& GetImagePath() const { return m_imagePath; }
  const MImage* GetImage() const { return m_image ? m_image->image.get() : nullptr; }

 protected:
  virtual void SetControlTitle(const std::string& title) { m_title = title; }
  virtual const std::string& GetControlTitle() { return m_title; }
  // Draws `frame` of the skin strip into `dest` as a nine-patch with
  // `corner`; nothing without a picture.
  void DrawSkinFrame(MDC& dc, const CRect& dest, int frame, int corner);
  // Draws the title into `rect` with the control's font and alignment.
  void DrawTitle(MDC& dc, const CRect& rect, ARGB colour, UINT extraFormat = 0);
  void RequestRedraw();
  // An icon strip by skin name, read outside the skin cache (each control
  // keeps its own): `count` frames, one of which is `width` × `height`.
  // False, with the outputs untouched, when the name leaves the skin folder
  // or the picture cannot be read.
  static bool LoadIconStrip(const std::string& name, int count, std::shared_ptr<MImage>& icon, int& width,
                            int& height);

  std::string m_title;
  std::string m_fontName;
  std::string m_imagePath;
  int m_fontSize;
  ARGB m_textColour = 0xFFFFFFFF;
  int m_fontStyle = 0;
  UINT m_hAlign = 0;
  UINT m_vAlign = 4;
  int m_renderingHint = 5;
  std::string m_resolvedFamily;
  std::shared_ptr<const ImgResInfo> m_image;
  int m_frameWidth = 0;
  int m_frameHeight = 0;
  int m_imageCount = 4;
};
