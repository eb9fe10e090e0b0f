/*
 * Decides from the raw arguments whether the program ends at once, and with which exit code, or
 * starts. Answer does the parsing and can run twice: first silently, with no application object,
 * and again only if there is something to say, now with translations installed and printing on.
 * Both passes take the same branches, so they give the same code. An empty result means the
 * program should go on to start.
 */
#include "CommandLine.h"

#include "About.h"
#include "Translations.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace Linksmere {

namespace {

// The options the application object takes for itself (the platform, the style, the X11
// display and the like): accepted here and left to it, not listed in the help.
void AddQtOptions(QCommandLineParser& parser)
{
    // The parser must know that these take a value. In "-platform offscreen" the second word would
    // otherwise count as a stray argument and end the program with 2.
    static const char* const withValue[] = {"platform",
                                            "platformpluginpath",
                                            "platformtheme",
                                            "plugin",
                                            "qwindowgeometry",
                                            "geometry",
                                            "qwindowicon",
                                            "icon",
                                            "qwindowtitle",
                                            "title",
                                            "session",
                                            "display",
                                            "name",
                                            "visual",
                                            "ncols",
                                            "cmap",
                                            "im",
                                            "style",
                                            "stylesheet",
                                            "qmljsdebugger"};
    // These stand alone; a word after one of them is not taken as its value.
    static const char* const flags[] = {"reverse", "widgetcount", "nograb",
                                        "dograb",  "sync",        "testability"};
    for (const char* name : withValue) {
        // Naming the value is what makes the parser expect one.
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : flags) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

void Print(std::FILE* stream, const QString& text)
{
    // The text is converted to the locale's encoding. The temporary byte array lives until fputs
    // returns, so its pointer stays valid.
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// The answer to the arguments, written out when print is set.
std::optional<int> Answer(const QStringList& arguments, bool print)
{
    // The silent pass goes through the same code as the printing one; only this step differs.
    const auto write = [print](std::FILE* stream, const QString& text) {
        if (print)
            Print(stream, text);
    };
    QCommandLineParser parser;
    // Qt's own options are written with one dash ("-platform offscreen").
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QCoreApplication::translate(
        "CommandLine", "Linksmere keeps golfers' rounds and courses and works "
                       "out each golfer's handicap index."));
    const QCommandLineOption help(
        {QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")},
        QCoreApplication::translate("CommandLine", "Displays this help and exits."));
    const QCommandLineOption version(
        {QStringLiteral("v"), QStringLiteral("version")},
        QCoreApplication::translate("CommandLine", "Displays the version and exits."));
    parser.addOption(help);
    parser.addOption(version);
    // This must come before parse, which refuses any option not yet added.
    AddQtOptions(parser);

    // Needs at least one argument; the caller makes sure of two. "/usr/bin/linksmere" gives
    // "linksmere".
    const QString program = QFileInfo(arguments.constFirst()).fileName();
    // parse only reports a failure, where process would print and end the program itself. Errors
    // are dealt with before help and version, so "--help" beside an unknown option still gives 2.
    if (!parser.parse(arguments)) {
        write(stderr,
              QStringLiteral("%1: %2\n").arg(program, parser.errorText()) +
                  QCoreApplication::translate("CommandLine", "Try '%1 --help' for the options.\n")
                      .arg(program));
        return 2;
    }
    // No plain arguments are accepted: "linksmere a.ini" names 'a.ini' as unexpected and gives 2.
    if (!parser.positionalArguments().isEmpty()) {
        write(stderr,
              QStringLiteral("%1: %2\n")
                      .arg(program,
                           QCoreApplication::translate("CommandLine", "Unexpected argument '%1'.")
                               .arg(parser.positionalArguments().constFirst())) +
                  QCoreApplication::translate("CommandLine", "Try '%1 --help' for the options.\n")
                      .arg(program));
        return 2;
    }
    // Help is tested before version, so with both given only the help is printed.
    if (parser.isSet(help)) {
        // The usage line names the program as it was called.
        QString text = parser.helpText();
        // helpText uses this placeholder when no application object exists, as in the silent pass.
        text.replace(QStringLiteral("<executable_name>"), program);
        write(stdout, text);
        return 0;
    }
    if (parser.isSet(version)) {
        write(stdout, QStringLiteral("Linksmere %1\n").arg(ProgramVersion()));
        return 0;
    }
    return std::nullopt;
}

} // namespace

// Does no more than a silent parse on an ordinary start, and leaves no application object behind,
// so the caller can make its own. Qt allows only one at a time.
std::optional<int> AnswerCommandLine(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // With the program's name alone there is nothing to answer. This also covers an argc of 0,
    // where Answer would find no first argument.
    if (arguments.size() < 2)
        return std::nullopt;
    if (!Answer(arguments, false))
        return std::nullopt;
    // Only an answer needs its texts in the user's language, and the translations need an
    // application object: one without a display, for the answer alone. Its usage line names
    // the program as the answer does.
    QByteArray name = QFile::encodeName(QFileInfo(arguments.constFirst()).fileName());
    // The application keeps using this array and refers to count, so name, nameOnly and count are
    // declared before it and outlive it. The array ends in null, as argv does.
    char* nameOnly[] = {name.data(), nullptr};
    int count = 1;
    QCoreApplication application(count, nameOnly);
    // Stands between the two: translators are installed into an application object, and Answer
    // looks its texts up as it runs.
    InstallTranslations(QLocale());
    return Answer(arguments, true);
}

} // namespace Linksmere
