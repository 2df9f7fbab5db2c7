// icon_forge: makes the icon library's built-in pictures at build time. It reads the table of
// pictures, draws each one (an SVG of an installed icon theme through librsvg, or a picture drawn in
// code), encodes it as PNG and writes a C++ source that holds every PNG as data.
//
//   icon_forge TABLE THEMES_ROOT OUTPUT.cpp [PNG_FOLDER]
//
// PNG_FOLDER, when given, also receives each picture as a file, for looking at them.
//
//   icon_forge --ico SOURCE THEMES_ROOT OUTPUT.ico
//
// draws one source ("THEME:PATH" or "drawn:NAME") as a Windows program icon in the usual sizes.

#include "Drawn_Pictures.h"
#include "Ico_File.h"
#include "Icon_Table.h"
#include "Svg_Picture.h"

#include <cairo.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

namespace {

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

// Draws "drawn:NAME" or "THEME:PATH" into the rectangle.
bool Draw_Source(cairo_t* cr, const std::string& source, const std::string& themes_root, double x, double y,
                 double width, double height, std::string& error)
{
    if (source.rfind("drawn:", 0) == 0) {
        if (Draw_Picture(cr, source.substr(6), x, y, width, height))
            return true;
        error = "no drawing called " + source;
        return false;
    }
    const std::string file = Theme_File(themes_root, source);
    if (file.empty()) {
        error = "unknown theme in " + source;
        return false;
    }
    return Render_Svg(cr, file, x, y, width, height, error);
}

cairo_status_t Append_Bytes(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::vector<unsigned char>*>(closure)->insert(static_cast<std::vector<unsigned char>*>(closure)->end(),
                                                               data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// The row's picture as PNG bytes; empty with a message on failure.
std::vector<unsigned char> Make_Picture(const TqIcon_Row& row, const std::string& themes_root, std::string& error)
{
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, row.Width, row.Height), cairo_surface_destroy);
    Context cr(cairo_create(surface.get()), cairo_destroy);
    std::vector<unsigned char> png;
    if (!Draw_Source(cr.get(), row.Source, themes_root, 0, 0, row.Width, row.Height, error))
        return png;
    if (!row.Overlay.empty()) {
        const int side = row.Width / 2 + 2;
        if (!Draw_Source(cr.get(), row.Overlay, themes_root, row.Width - side, row.Height - side, side, side, error))
            return png;
    }
    cairo_surface_flush(surface.get());
    if (cairo_surface_write_to_png_stream(surface.get(), Append_Bytes, &png) != CAIRO_STATUS_SUCCESS) {
        error = "PNG encoding failed";
        png.clear();
    }
    return png;
}

// "012 arrow left.png": numbered, so that names that differ only in "_" and " " stay apart.
std::string File_Name_For(size_t index, const std::string& name)
{
    char number[32];
    std::snprintf(number, sizeof number, "%03zu ", index);
    return number + name + ".png";
}

void Write_Array(std::ostream& out, size_t index, const std::vector<unsigned char>& png)
{
    out << "const unsigned char picture_" << index << "[] = {";
    for (size_t i = 0; i < png.size(); ++i)
        out << (i % 24 == 0 ? "\n    " : "") << unsigned(png[i]) << ',';
    out << "\n};\n";
}

void Write_Table(std::ostream& out, const char* function, const std::vector<TqIcon_Row>& rows,
                 const std::string& group)
{
    out << "std::span<const TqPicture_Data> " << function << "()\n{\n    static const TqPicture_Data pictures[] = {\n";
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].Group == group)
            out << "        {u\"" << rows[i].Name << "\", picture_" << i << ", sizeof picture_" << i << "},\n";
    out << "    };\n    return pictures;\n}\n\n";
}

std::string Read_File(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The icon file of one source; false with a message on failure.
bool Write_Program_Icon(const std::string& source, const std::string& themes_root, const std::string& path,
                        std::string& error)
{
    std::vector<TqIco_Image> images;
    for (int side : {16, 24, 32, 48, 256}) {
        TqIcon_Row row;
        row.Width = row.Height = side;
        row.Source = source;
        std::vector<unsigned char> png = Make_Picture(row, themes_root, error);
        if (png.empty())
            return false;
        images.push_back({side, std::move(png)});
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << Ico_File_Bytes(images);
    if (!file)
        error = "cannot write " + path;
    return bool(file);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "--ico") {
        std::string error;
        if (Write_Program_Icon(argv[2], argv[3], argv[4], error))
            return 0;
        std::cerr << argv[2] << ": " << error << '\n';
        return 1;
    }
    if (argc != 4 && argc != 5) {
        std::cerr << "usage: icon_forge TABLE THEMES_ROOT OUTPUT.cpp [PNG_FOLDER]\n"
                     "       icon_forge --ico SOURCE THEMES_ROOT OUTPUT.ico\n";
        return 2;
    }
    std::vector<TqIcon_Row> rows;
    std::string error;
    if (!Parse_Icon_Table(Read_File(argv[1]), rows, error)) {
        std::cerr << argv[1] << ": " << error << '\n';
        return 1;
    }
    std::ostringstream out;
    out << "// Made by icon_forge from the table of pictures; do not edit.\n"
        << "#include \"platform/icons/Built_In_Pictures.h\"\n\nnamespace {\n\n";
    for (size_t i = 0; i < rows.size(); ++i) {
        std::vector<unsigned char> png = Make_Picture(rows[i], argv[2], error);
        if (png.empty()) {
            std::cerr << argv[1] << ":" << rows[i].Line << ": " << rows[i].Name << ": " << error
                      << " (is the icon theme package installed?)\n";
            return 1;
        }
        Write_Array(out, i, png);
        if (argc == 5)
            std::ofstream(std::string(argv[4]) + "/" + File_Name_For(i, rows[i].Name), std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
    out << "\n}  // namespace\n\n";
    Write_Table(out, "Framework_Pictures", rows, "framework");
    Write_Table(out, "Application_Pictures", rows, "application");
    std::ofstream file(argv[3], std::ios::binary | std::ios::trunc);
    file << out.str();
    return file ? 0 : 1;
}
