// The font built into the library: the bytes of the TrueType file that the build found
// (TAVRO_FONT_FILE: DejaVu Sans, from Debian's fonts-dejavu-core; its licence allows
// embedding), assembled into read-only data, so that a program needs no font file at run
// time. glyphs.cpp opens them with FreeType.

__asm__(".pushsection .rodata\n"
        ".global tavro_font_bytes\n"
        ".hidden tavro_font_bytes\n"
        "tavro_font_bytes:\n"
        ".incbin \"" TAVRO_FONT_FILE "\"\n"
        ".global tavro_font_bytes_end\n"
        ".hidden tavro_font_bytes_end\n"
        "tavro_font_bytes_end:\n"
        ".popsection\n");
