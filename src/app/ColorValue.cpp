/*
 * Turns the screens' 32-bit colour values into QColors. "None" yields no colour, and a system
 * index is looked up as a palette group and role, so it follows the palette that is passed. Any
 * other value is read as 0xRRGGBB and made fully opaque.
 */
#include "app/ColorValue.h"

namespace {

// A palette slot: the colour group to read (active, inactive or disabled) and the role within it.
struct RoleOf {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The handheld's system colours expressed through the palette, so that a
// theme change reaches the controls the same way on every screen.
std::optional<RoleOf> PaletteRole(int index) {
    using P = QPalette;
    // Several indexes share one slot, so different system colours may resolve to the same palette
    // colour. Indexes 10, 11, 12 and 19 have no enum name and are matched by number.
    switch (index) {
        case SysScrollBar:
            return RoleOf{P::Active, P::Mid};
        case SysBackground:
            return RoleOf{P::Active, P::Dark};
        case SysActiveCaption:
            return RoleOf{P::Active, P::Highlight};
        case SysInactiveCaption:
            return RoleOf{P::Inactive, P::Highlight};
        case SysMenu:
            return RoleOf{P::Active, P::Window};
        case SysWindow:
            return RoleOf{P::Active, P::Base};
        case SysWindowFrame:
            return RoleOf{P::Active, P::Shadow};
        case SysMenuText:
            return RoleOf{P::Active, P::WindowText};
        case SysWindowText:
            return RoleOf{P::Active, P::Text};
        case SysCaptionText:
            return RoleOf{P::Active, P::HighlightedText};
        case 10:
            return RoleOf{P::Active, P::Mid};  // active border
        case 11:
            return RoleOf{P::Inactive, P::Mid};  // inactive border
        case 12:
            return RoleOf{P::Active, P::Dark};  // application workspace
        case SysHighlight:
            return RoleOf{P::Active, P::Highlight};
        case SysHighlightText:
            return RoleOf{P::Active, P::HighlightedText};
        case SysBtnFace:
            return RoleOf{P::Active, P::Button};
        case SysBtnShadow:
            return RoleOf{P::Active, P::Dark};
        // Grey text reads the text colour of the disabled group rather than an active role.
        case SysGrayText:
            return RoleOf{P::Disabled, P::Text};
        case SysBtnText:
            return RoleOf{P::Active, P::ButtonText};
        case 19:
            return RoleOf{P::Inactive, P::HighlightedText};  // inactive caption text
        case SysBtnHighlight:
            return RoleOf{P::Active, P::Light};
        case Sys3dDkShadow:
            return RoleOf{P::Active, P::Shadow};
        case Sys3dLight:
            return RoleOf{P::Active, P::Midlight};
        case SysInfoText:
            return RoleOf{P::Active, P::ToolTipText};
        case SysInfoBk:
            return RoleOf{P::Active, P::ToolTipBase};
        default:
            return std::nullopt;
    }
}

}  // namespace

QColor SystemColor(int index, const QPalette& palette) {
    // Every index from 0 to 24 has a slot, so only negative indexes or those above 24 reach the
    // black fallback.
    if (auto r = PaletteRole(index))
        return palette.color(r->group, r->role);
    // An index the device does not know reads as black, as the system does.
    return QColor(Qt::black);
}

std::optional<QColor> ResolveColor(ColorValue value, const QPalette& palette) {
    // The "none" test comes first: a top byte of 0xFF means none, whatever the low bits hold. Any
    // top byte other than 0xFF or 0x80 falls through to RGB, and that byte is dropped.
    if (IsColorNone(value))
        return std::nullopt;
    if (IsSysColor(value))
        return SystemColor(static_cast<int>(value & 0xFFFFFFu), palette);
    // Example: 0x848484 becomes ARGB 0xFF848484, an opaque grey.
    return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | (value & 0xFFFFFFu)));
}
