#!/usr/bin/env python3
"""Writes the button pictures: one SVG per id, in normal, pressed and
disabled form. Flat tiles with a white glyph, drawn on a 42 x 42 grid so they
stay sharp at the buttons' natural size and scale cleanly above it.

Run from this folder after changing a glyph; the SVGs are committed."""

import math

# Glyphs use FG for the picture and BG for cut-outs in the tile colour.
ARROW_RIGHT = '<polygon points="8,17 20,17 20,8 34,21 20,34 20,25 8,25" fill="FG"/>'
ARROW_LEFT = '<polygon points="34,17 22,17 22,8 8,21 22,34 22,25 34,25" fill="FG"/>'
CHECK = ('<polyline points="10,22 18,30 32,12" fill="none" stroke="FG" stroke-width="6" '
         'stroke-linecap="round" stroke-linejoin="round"/>')
CROSS = ('<path d="M12,12 L30,30 M30,12 L12,30" fill="none" stroke="FG" stroke-width="6" '
         'stroke-linecap="round"/>')
UP = '<polygon points="21,9 34,30 8,30" fill="FG" stroke="FG" stroke-width="2" stroke-linejoin="round"/>'
DOWN = '<polygon points="8,12 34,12 21,33" fill="FG" stroke="FG" stroke-width="2" stroke-linejoin="round"/>'
ALL_UP = ('<rect x="8" y="8" width="26" height="5" rx="1" fill="FG"/>'
          '<polygon points="21,17 33,34 9,34" fill="FG" stroke="FG" stroke-width="2" stroke-linejoin="round"/>')
ALL_DOWN = ('<polygon points="9,8 33,8 21,25" fill="FG" stroke="FG" stroke-width="2" stroke-linejoin="round"/>'
            '<rect x="8" y="29" width="26" height="5" rx="1" fill="FG"/>')
TRAY = ('<polyline points="8,24 8,33 34,33 34,24" fill="none" stroke="FG" stroke-width="4" '
        'stroke-linejoin="round" stroke-linecap="round"/>')
IMPORT = TRAY + ('<rect x="18" y="6" width="6" height="12" fill="FG"/>'
                 '<polygon points="11,16 31,16 21,27" fill="FG"/>')
EXPORT = TRAY + ('<rect x="18" y="15" width="6" height="13" fill="FG"/>'
                 '<polygon points="11,17 31,17 21,6" fill="FG"/>')
PRINT = ('<rect x="13" y="7" width="16" height="8" fill="FG"/>'
         '<rect x="6" y="14" width="30" height="14" rx="3" fill="FG"/>'
         '<rect x="10" y="23" width="22" height="3" fill="BG"/>'
         '<rect x="12.5" y="24.5" width="17" height="11" fill="FG" stroke="BG" stroke-width="1.5"/>'
         '<path d="M15.5,29 H26.5 M15.5,32.5 H24" stroke="BG" stroke-width="1.5"/>'
         '<circle cx="31" cy="18.5" r="1.6" fill="BG"/>')


def gear():
    teeth = ''.join(
        '<rect x="18" y="5" width="6" height="9" rx="1" fill="FG" '
        f'transform="rotate({k * 45} 21 21)"/>' for k in range(8))
    return teeth + '<circle cx="21" cy="21" r="11" fill="FG"/><circle cx="21" cy="21" r="4.5" fill="BG"/>'


GLYPHS = {
    'settings': gear(),
    'next': ARROW_RIGHT,
    'import': IMPORT,
    'back': ARROW_LEFT,
    'export': EXPORT,
    'cancel': CROSS,
    'ok': CHECK,
    'up': UP,
    'down': DOWN,
    'alldown': ALL_DOWN,
    'allup': ALL_UP,
    'print': PRINT,
}

# Tile colour of each button's normal form.
COLOURS = {
    'settings': '#4F5B66',
    'next': '#1565C0',
    'import': '#00796B',
    'back': '#1565C0',
    'export': '#00796B',
    'cancel': '#C62828',
    'ok': '#2E7D32',
    'up': '#3949AB',
    'down': '#3949AB',
    'alldown': '#3949AB',
    'allup': '#3949AB',
    'print': '#37474F',
}

# id -> (glyph, form)
IDS = {
    191: ('settings', 'normal'), 192: ('settings', 'pressed'), 193: ('settings', 'disabled'),
    194: ('next', 'normal'), 195: ('next', 'pressed'), 196: ('next', 'disabled'),
    197: ('import', 'normal'), 198: ('import', 'pressed'), 199: ('import', 'disabled'),
    200: ('back', 'normal'), 201: ('back', 'pressed'), 202: ('back', 'disabled'),
    203: ('export', 'normal'), 204: ('export', 'pressed'), 205: ('export', 'disabled'),
    206: ('cancel', 'normal'), 207: ('cancel', 'pressed'), 208: ('cancel', 'disabled'),
    210: ('ok', 'normal'), 211: ('ok', 'pressed'), 212: ('ok', 'disabled'),
    213: ('up', 'normal'), 214: ('up', 'pressed'), 215: ('up', 'disabled'),
    216: ('down', 'normal'), 217: ('down', 'pressed'), 218: ('down', 'disabled'),
    219: ('alldown', 'normal'), 220: ('alldown', 'pressed'), 221: ('alldown', 'disabled'),
    222: ('allup', 'normal'), 223: ('allup', 'pressed'), 225: ('allup', 'disabled'),
    226: ('print', 'pressed'), 227: ('print', 'disabled'), 228: ('print', 'normal'),
}


def darker(colour, factor):
    r, g, b = (int(colour[i:i + 2], 16) for i in (1, 3, 5))
    return '#%02X%02X%02X' % tuple(int(c * factor) for c in (r, g, b))


def svg(glyph, form):
    base = COLOURS[glyph]
    if form == 'normal':
        tile, border, fg, shift = base, darker(base, 0.75), '#FFFFFF', ''
        extra = ''
    elif form == 'pressed':
        tile, border, fg, shift = darker(base, 0.62), darker(base, 0.45), '#FFFFFF', ' transform="translate(1 1)"'
        # A shadow along the top and left edges reads as pushed in.
        extra = (f'<path d="M2.5,39 V8 Q2.5,2.5 8,2.5 H39" fill="none" stroke="{darker(base, 0.35)}" '
                 'stroke-width="3"/>')
    else:
        tile, border, fg, shift = '#DCDCDC', '#B4B4B4', '#A2A2A2', ''
        extra = ''
    body = GLYPHS[glyph].replace('FG', fg).replace('BG', tile)
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="42" height="42" viewBox="0 0 42 42">'
            f'<rect x="1" y="1" width="40" height="40" rx="6" fill="{tile}" stroke="{border}" stroke-width="2"/>'
            f'{extra}<g{shift}>{body}</g></svg>\n')


def main():
    for number, (glyph, form) in sorted(IDS.items()):
        with open(f'{number}.svg', 'w', encoding='ascii') as out:
            out.write(svg(glyph, form))


if __name__ == '__main__':
    main()
