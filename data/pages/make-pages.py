#!/usr/bin/env python3
"""Makes the sample document pages of the simulated scanner: small black-and-white (PBM) and
grey (PGM) pages with lines of text in a built-in 5x7 font. Run it in this folder."""

FONT = {
    'A': "01110100011000111111100011000110001", 'B': "11110100011000111110100011000111110",
    'C': "01110100011000010000100001000101110", 'D': "11110100011000110001100011000111110",
    'E': "11111100001000011110100001000011111", 'F': "11111100001000011110100001000010000",
    'G': "01110100011000010111100011000101111", 'H': "10001100011000111111100011000110001",
    'I': "01110001000010000100001000010001110", 'J': "00111000100001000010000101001001100",
    'K': "10001100101010011000101001001010001", 'L': "10000100001000010000100001000011111",
    'M': "10001110111010110101100011000110001", 'N': "10001100011100110101100111000110001",
    'O': "01110100011000110001100011000101110", 'P': "11110100011000111110100001000010000",
    'Q': "01110100011000110001101011001001101", 'R': "11110100011000111110101001001010001",
    'S': "01111100001000001110000010000111110", 'T': "11111001000010000100001000010000100",
    'U': "10001100011000110001100011000101110", 'V': "10001100011000110001100010101000100",
    'W': "10001100011000110101101011010101010", 'X': "10001100010101000100010101000110001",
    'Y': "10001100010101000100001000010000100", 'Z': "11111000010001000100010001000011111",
    '0': "01110100011001110101110011000101110", '1': "00100011000010000100001000010001110",
    '2': "01110100010000100010001000100011111", '3': "11111000100010000010000011000101110",
    '4': "00010001100101010010111110001000010", '5': "11111100001111000001000011000101110",
    '6': "00110010001000011110100011000101110", '7': "11111000010001000100010000100001000",
    '8': "01110100011000101110100011000101110", '9': "01110100011000101111000010001001100",
    '.': "00000000000000000000000000110001100", ',': "00000000000000000000001100010001000",
    ':': "00000011000110000000011000110000000", '-': "00000000000000011111000000000000000",
    ' ': "00000000000000000000000000000000000",
}

def render(width, height, lines, scale, grey_boxes=False):
    pixels = [[255] * width for _ in range(height)]
    if grey_boxes:
        for y in range(height // 3, height // 3 + height // 6):
            for x in range(width // 10, width - width // 10):
                pixels[y][x] = 200
    y = scale * 12
    for text in lines:
        x = scale * 10
        for ch in text.upper():
            glyph = FONT.get(ch, FONT[' '])
            for gy in range(7):
                for gx in range(5):
                    if glyph[gy * 5 + gx] == '1':
                        for dy in range(scale):
                            for dx in range(scale):
                                if y + gy * scale + dy < height and x + gx * scale + dx < width:
                                    pixels[y + gy * scale + dy][x + gx * scale + dx] = 0
            x += 6 * scale
        y += 11 * scale
    return pixels

def write_pbm(name, pixels):
    height, width = len(pixels), len(pixels[0])
    with open(name, "wb") as out:
        out.write(b"P4\n%d %d\n" % (width, height))
        for row in pixels:
            packed = bytearray((width + 7) // 8)
            for x, value in enumerate(row):
                if value < 128:
                    packed[x // 8] |= 0x80 >> (x % 8)
            out.write(bytes(packed))

def write_pgm(name, pixels):
    height, width = len(pixels), len(pixels[0])
    with open(name, "wb") as out:
        out.write(b"P5\n%d %d\n255\n" % (width, height))
        for row in pixels:
            out.write(bytes(row))

LETTER = ["VORLA SAMPLE LETTER", "", "DEAR CUSTOMER,", "THANK YOU FOR CHOOSING OUR SCANNERS.",
          "THIS PAGE IS PAGE 1 OF THE SAMPLE SET.", "IT HOLDS A FEW LINES OF TEXT, SO THAT",
          "TEXT RECOGNITION HAS SOMETHING TO READ.", "", "KIND REGARDS,", "THE SCANNER TEAM"]
INVOICE = ["INVOICE 2026-0042", "", "ITEM          QTY   PRICE", "PAPER A4       10   5.00",
           "TONER           2  60.00", "ROLLER KIT      1  25.00", "", "TOTAL             90.00",
           "PAGE 2 OF THE SAMPLE SET."]
FORM = ["APPLICATION FORM", "", "NAME:", "", "", "", "", "", "DATE: 2026-12-12", "PAGE 3 OF THE SAMPLE SET."]

write_pbm("page1-letter.pbm", render(827, 1169, LETTER, 3))
write_pbm("page2-invoice.pbm", render(827, 1169, INVOICE, 3))
write_pgm("page3-form.pgm", render(414, 585, FORM, 2, grey_boxes=True))
