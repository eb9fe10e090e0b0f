// Build tool: writes the window icon's PNG sizes out as C++ arrays of 0xAARRGGBB pixels, so
// that the program shows its icon without decoding images at start-up.
// usage: linksmere_icon_pixels OUTPUT.cpp SIZE=PNG...
#include <QFile>
#include <QImage>
#include <QString>
#include <QTextStream>

#include <cstdio>

// Reads each image in turn and builds two texts side by side: the pixel arrays, and the table that
// names them by size. The output is opened only after all images have passed the size check, so a
// bad image leaves an earlier output as it was. Each size may be given only once, since it names
// its array. The exit code is 2 for wrong usage and 1 for a bad image or a failed write.
int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.cpp SIZE=PNG...\n", argv[0]);
        return 2;
    }
    QString images;
    QString table;
    QTextStream pixels(&images);
    QTextStream entries(&table);
    for (int i = 2; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        // Without an equals sign this is -1, and both parts below are the whole argument. A size
        // that is not a number becomes 0, which no loaded image matches.
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        const int size = argument.left(equals).toInt();
        const QString path = argument.mid(equals + 1);
        QImage image(path, "PNG");
        if (image.isNull() || image.width() != size || image.height() != size) {
            std::fprintf(stderr, "%s: not a %dx%d PNG\n", qPrintable(path), size, size);
            return 1;
        }
        // Gives one 32-bit value per pixel, which the cast below relies on, with the colours
        // multiplied by alpha: half-transparent white, 0x80FFFFFF, becomes 0x80808080.
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        pixels << "const std::uint32_t Pixels" << size << "[] = {";
        for (int y = 0; y < size; ++y) {
            const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
            pixels << "\n   ";
            for (int x = 0; x < size; ++x)
                pixels << " 0x" << QString::number(line[x], 16).rightJustified(8, QLatin1Char('0'))
                       << "u,";
        }
        pixels << "\n};\n";
        entries << "    {" << size << ", Pixels" << size << "},\n";
    }
    QFile output(QString::fromLocal8Bit(argv[1]));
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(output.errorString()));
        return 1;
    }
    QTextStream out(&output);
    out << "// Made by linksmere_icon_pixels from desktop/icons; not to be edited.\n"
        << "#include \"ui/WindowIcon.h\"\n\nnamespace Linksmere {\nnamespace {\n"
        << images << "} // namespace\n\n"
        << "std::span<const WindowIconImage> WindowIconImages()\n{\n"
        << "    static const WindowIconImage images[] = {\n"
        << table << "    };\n    return images;\n}\n\n} // namespace Linksmere\n";
    // Buffered text must reach the file before its error state is read.
    out.flush();
    return output.error() == QFileDevice::NoError ? 0 : 1;
}
