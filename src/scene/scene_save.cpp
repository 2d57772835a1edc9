// What a saved game keeps of the scene tables, and their restore into the running tables.
#include <algorithm>

#include "scene/scene.h"

namespace qor {

namespace {

// Values outside the int16_t range are not clamped, only their low 16 bits stay: 40000 comes out
// as -25536.
int16_t I16(int32_t v) {
    return static_cast<int16_t>(v);
}
// Keeps the low 8 bits, so -1 becomes 255 and 256 becomes 0.
uint8_t U8(int32_t v) {
    return static_cast<uint8_t>(v);
}

SavedPageIcon SaveIcon(const PictureObject& icon) {
    return {icon.name, icon.x, icon.y, icon.framesMinus1};
}

// Pictures are recorded by name only, since RestoreWindow loads them again. The pen, the text
// column and row, and the hidden/shown state are not put in the record.
SavedWindow SaveWindow(const MessageWindow& w) {
    SavedWindow s;
    s.core = {w.red, w.green, w.blue, w.background};
    s.x = w.x, s.y = w.y, s.width = w.width, s.height = w.height;
    s.mix = w.mix;
    s.boxX = w.boxX, s.boxY = w.boxY, s.boxWidth = w.boxWidth, s.boxHeight = w.boxHeight;
    // The box opacity goes into the record twice, here as the fourth colour byte and in its own
    // field below; RestoreWindow reads neither.
    s.boxColour = {w.boxRed, w.boxGreen, w.boxBlue, w.boxOpacity};
    s.boxOpacity = w.boxOpacity;
    s.originX = w.originX, s.originY = w.originY;
    s.lineGap = w.lineGap, s.charGap = w.charGap, s.lines = w.lines,
    s.charsPerLine = w.charsPerLine;
    // Shows() needs drawable pixels as well as a name, so a frame that has only a name is recorded
    // as no frame.
    if (w.frameObj.Shows()) s.frame = SavedWindowFrame{w.frameObj.name, w.frameX, w.frameY};
    if (w.clickIcon.Shows()) {
        SavedClickIcon icon;
        // SaveIcon fills just the base part of the record through this reference; the follow value
        // is added after it.
        static_cast<SavedPageIcon&>(icon) = SaveIcon(w.clickIcon);
        icon.follow = w.clickFollows ? -1 : 0;
        s.clickIcon = icon;
    }
    if (w.pageIcon.Shows()) s.pageIcon = SaveIcon(w.pageIcon);
    if (!w.buttons.empty()) {
        std::vector<SavedWindowButton>& buttons = s.buttons.emplace();
        for (const WindowButton& b : w.buttons) {
            SavedWindowButton r;
            r.picture = b.pic.name;
            r.action = b.action;
            r.x = b.pic.x, r.y = b.pic.y;
            // Without a label the record's label name stays empty, which RestoreWindow takes as
            // "no label".
            if (b.label) {
                r.labelPicture = b.label->name;
                r.labelX = b.label->x, r.labelY = b.label->y;
            }
            buttons.push_back(std::move(r));
        }
    }
    return s;
}

SavedSprite SaveSprite(const PictureObject& p) {
    SavedSprite s;
    // Only the name is tested here, not the pixels. An unnamed sprite leaves position and frames
    // at the record's defaults, while class, blend mode, anchor and sequence are written either
    // way.
    if (!p.name.empty()) {
        s.picture = p.name;
        s.x = p.x, s.y = p.y, s.framesMinus1 = p.framesMinus1, s.frame = p.frame;
    }
    s.spriteClass = p.spriteClass, s.blendMode = p.blendMode, s.anchor = p.anchor;
    s.sequence = static_cast<uint16_t>(p.currentSequence);
    return s;
}

}  // namespace

// Each list is emptied and refilled in table order. Records carry no slot number: Restore matches
// them by index, so even an empty slot must write its record or the later ones would shift.
void Scene::Save(SaveFile& f) const {
    f.state.currentWindow = m_t.currentWindow;
    f.windows.clear();
    for (const MessageWindow& w : m_t.windows) f.windows.push_back(SaveWindow(w));
    f.sprites.clear();
    for (const PictureObject& s : m_t.sprites) f.sprites.push_back(SaveSprite(s));
    f.effects.fillColour = m_t.fillColour;
    f.effects.clickedButton = m_t.clickedButton;
    f.buttons.clear();
    for (const Button& b : m_t.buttons) {
        SavedButton r;
        if (!b.name.empty()) {
            r.picture = b.name;
            r.x = b.x, r.y = b.y;
            r.labelX = b.labelX, r.labelY = b.labelY;
        }
        r.label = b.label;
        f.buttons.push_back(std::move(r));
    }
    f.gauges.clear();
    // The braces fill the record by position, so this order must stay the same as the field order
    // of the saved gauge.
    for (const Gauge& g : m_t.gauges)
        f.gauges.push_back({{g.red, g.green, g.blue, g.background},
                            g.x,
                            g.y,
                            g.width,
                            g.height,
                            g.mix,
                            g.shown,
                            g.direction,
                            g.maximum,
                            g.value});
}

// Overwrites a window already in the table. Numbers are narrowed to the running field types, and
// the pictures are loaded again from their names.
void Scene::RestoreWindow(MessageWindow& w, const SavedWindow& s) {
    w.red = s.core.first, w.green = s.core.second, w.blue = s.core.third;
    w.background = s.core.fourth;
    w.x = I16(s.x), w.y = I16(s.y), w.width = I16(s.width), w.height = I16(s.height);
    w.mix = static_cast<int8_t>(s.mix);
    w.boxX = I16(s.boxX), w.boxY = I16(s.boxY);
    w.boxWidth = I16(s.boxWidth), w.boxHeight = I16(s.boxHeight);
    w.boxRed = s.boxColour.first, w.boxGreen = s.boxColour.second, w.boxBlue = s.boxColour.third;
    // The box takes the player's opacity setting, as "wnd" sets it, not the saved one.
    w.boxOpacity = U8(WindowOpacity());
    w.originX = I16(s.originX), w.originY = I16(s.originY);
    // The pen is not in the record, so text starts again at the origin, in column 0 and row 0.
    w.penX = w.originX, w.penY = w.originY;
    w.column = w.row = 0;
    w.lineGap = static_cast<int8_t>(s.lineGap), w.charGap = static_cast<int8_t>(s.charGap);
    w.lines = static_cast<int8_t>(s.lines), w.charsPerLine = static_cast<int8_t>(s.charsPerLine);
    if (s.frame)
        LoadFrame(w, s.frame->picture, I16(s.frame->x), I16(s.frame->y));
    else
        w.frameObj.Clear();
    // Position and frame count are set after LoadIcon so that the saved values stand, and the
    // animation starts again at its first frame.
    auto icon = [this](PictureObject& to, const SavedPageIcon& from) {
        LoadIcon(to, from.picture);
        to.x = I16(from.x), to.y = I16(from.y);
        to.framesMinus1 = U8(from.framesMinus1);
        to.frame = 0;
    };
    if (s.clickIcon) {
        icon(w.clickIcon, *s.clickIcon);
        w.clickFollows = s.clickIcon->follow == -1;
    }
    if (s.pageIcon) icon(w.pageIcon, *s.pageIcon);
    if (s.buttons) {
        // Emptied first, so that restoring into a window that already has buttons does not append
        // to them.
        w.buttons.clear();
        for (const SavedWindowButton& r : *s.buttons) {
            WindowButton b;
            if (!r.picture.empty())
                Load(b.pic, r.picture, kLoadButton, false, false, kPictureNameSize - 1);
            // Three stacked frames, whatever the record holds: a picture 90 pixels high gives
            // frames of 90 / (2 + 1) = 30.
            b.pic.framesMinus1 = 2;
            b.pic.x = I16(r.x), b.pic.y = I16(r.y);
            b.action = r.action;
            if (!r.labelPicture.empty()) {
                auto label = std::make_unique<PictureObject>();
                // The label is handed to the button only when its picture loads; otherwise it is
                // freed here and the button stays, with a null label.
                if (Load(*label, r.labelPicture, kLoadPlain, false, false, kPictureNameSize - 1)) {
                    label->spriteClass = kSpriteSystem;
                    label->framesMinus1 = 0;
                    label->x = I16(r.labelX), label->y = I16(r.labelY);
                    b.label = std::move(label);
                }
            }
            // Must be a move: the button owns its label through a unique_ptr and cannot be copied.
            w.buttons.push_back(std::move(b));
        }
    }
}

// The tables are never resized here, so they must have their sizes before the call. Slots beyond
// the last record keep what they hold. The result is the number of dropped records, summed over
// windows, sprites, buttons and gauges.
size_t Scene::Restore(const SaveFile& f) {
    size_t dropped = 0;
    // Records go into the running tables in order; what the tables have no room for is dropped.
    auto count = [&dropped](size_t records, size_t table) {
        // With 20 records and 16 slots this adds 4 and the loop runs 16 times. The comparison
        // keeps the unsigned subtraction from wrapping when there are fewer records than slots.
        dropped += records > table ? records - table : 0;
        return std::min(records, table);
    };
    for (size_t i = 0, n = count(f.windows.size(), m_t.windows.size()); i < n; ++i)
        RestoreWindow(m_t.windows[i], f.windows[i]);
    // Stored without a range check; SceneTables::Current() returns null for an index outside the
    // table.
    m_t.currentWindow = f.state.currentWindow;
    // Slot 0 loads its picture with kLoadPlain, the other slots with kLoadSprite.
    for (size_t i = 0, n = count(f.sprites.size(), m_t.sprites.size()); i < n; ++i) {
        const SavedSprite& r = f.sprites[i];
        PictureObject& s = m_t.sprites[i];
        // Clearing the name is enough to hide the sprite, because Shows() is false without one.
        if (r.picture.empty())
            s.name.clear();
        else
            Load(s, r.picture, i == 0 ? kLoadPlain : kLoadSprite, true, true, kSavedNameBytes - 1);
        s.x = I16(r.x), s.y = I16(r.y);
        s.framesMinus1 = U8(r.framesMinus1), s.frame = U8(r.frame);
        s.spriteClass = U8(r.spriteClass), s.blendMode = U8(r.blendMode), s.anchor = U8(r.anchor);
        s.currentSequence = static_cast<uint16_t>(r.sequence);
        // The step is not saved, so the saved sequence begins again at its first step.
        s.currentStep = 0;
    }
    m_t.fillColour = f.effects.fillColour;
    m_t.clickedButton = f.effects.clickedButton;
    for (size_t i = 0, n = count(f.buttons.size(), m_t.buttons.size()); i < n; ++i) {
        const SavedButton& r = f.buttons[i];
        Button& b = m_t.buttons[i];
        if (r.picture.empty())
            b.Clear();
        else
            Load(b, r.picture, kLoadButton, false, false, kSavedNameBytes - 1);
        b.framesMinus1 = 2;
        b.x = I16(r.x), b.y = I16(r.y);
        b.label = r.label;
        b.labelX = I16(r.labelX), b.labelY = I16(r.labelY);
        // Hidden, and shown again with the state of a button just set when it has a picture.
        b.frame = b.Shows() ? kButtonNormal : kButtonHidden;
    }
    for (size_t i = 0, n = count(f.gauges.size(), m_t.gauges.size()); i < n; ++i) {
        const SavedGauge& r = f.gauges[i];
        Gauge& g = m_t.gauges[i];
        g.red = r.colour.first, g.green = r.colour.second, g.blue = r.colour.third;
        g.background = r.colour.fourth;
        g.x = I16(r.x), g.y = I16(r.y), g.width = I16(r.width), g.height = I16(r.height);
        g.mix = static_cast<int8_t>(r.mix);
        g.shown = U8(r.shown);
        g.direction = I16(r.direction), g.maximum = I16(r.maximum), g.value = I16(r.value);
        // Tested on the narrowed value, after it is stored, and only for a gauge that is shown;
        // directions 0 to 3 pass.
        if (g.shown && (g.direction < 0 || g.direction > 3))
            Report("ゲージに設定された方向が不正です。");
    }
    // Called once, after all the tables have their new contents.
    InvalidateComposition();
    return dropped;
}

}  // namespace qor
