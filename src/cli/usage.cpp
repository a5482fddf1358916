/*
 * Holds the help and version texts as compile-time constants and hands them out as views. Nothing
 * is filled in at run time, so a caller can print either as it stands, final newline included.
 */
#include "cli/usage.h"

namespace sndconv::cli {

namespace {

// Adjacent literals are joined into one, so each line needs its own \n. Lines fit in 80 columns
// and option descriptions start after 23 characters. The text is plain prose that nothing ties to
// the code: a change to the rates in default_rate_for, the numbering in export_sounds or the exit
// statuses of run_command_line has to be made here by hand. The -v example is consistent in
// itself: 22000 Hz for 3.20 s at one byte a sample is 70,400 bytes.
constexpr std::string_view kHelp =
    "Usage: sndconv\n"
    "  or:  sndconv [OPTION]... FILE...\n"
    "  or:  sndconv --info [--format=json] FILE.snd...\n"
    "  or:  sndconv --to-wav [-o OUT | -d DIR] [-f] FILE.snd...\n"
    "Make DeskMate .snd files: 8-bit unsigned mono samples after a 44-byte header.\n"
    "\n"
    "With no arguments, the interactive converter: it asks for the input file, the\n"
    ".snd file and the name to store in it, and for raw samples the rate (1, 2 or\n"
    "3). A RIFF WAVE file has its header dropped and its rate taken from it; any\n"
    "other file is taken whole as raw samples. Answers can come from a redirected\n"
    "standard input: an empty first line for the key that ends the first screen,\n"
    "then one line per answer.\n"
    "\n"
    "With FILE arguments, each FILE (WAV, AIFF, FLAC, Ogg Vorbis, Opus, MP3...) is\n"
    "converted to FILE with the extension .snd: its channels mixed down to mono (an\n"
    "LFE channel left out), its rate changed, its samples made 8-bit with dither\n"
    "(none over digital silence). An 8-bit mono file at the output rate is copied.\n"
    "A FILE of - is standard input, its output standard output without -o; -o -\n"
    "writes standard output; a device or FIFO output (-o /dev/null) is written as\n"
    "it is.\n"
    "\n"
    "  -r, --rate=RATE      the output rate: 5500, 11000 or 22000, or 5.5k, 11k, 22k\n"
    "                       (default: the smallest at or above the input's rate,\n"
    "                       else 22000)\n"
    "  -n, --name=NAME      the name stored in the header, at most 10 characters\n"
    "                       (default: the file's name without its extension)\n"
    "  -o, --output=FILE    the output of a single input file\n"
    "  -d, --directory=DIR  write the outputs in DIR (default: beside each input)\n"
    "  -f, --force          replace existing outputs\n"
    "      --copy           the interactive converter's conversion: a RIFF WAVE\n"
    "                       file's bytes unchanged, any other file as raw samples\n"
    "                       at -r RATE\n"
    "      --norm[=DB]      scale each file so that its peak lands at DB dBFS\n"
    "                       (default -0.1): files often leave 2 to 20 dB unused,\n"
    "                       and at 8 bits each dB of level is a dB of noise\n"
    "      --gain=DB        a fixed gain in dB (what goes beyond full scale clips)\n"
    "  -q, --quiet          no progress lines\n"
    "  -v, --verbose        each file's line on standard error, wherever it goes,\n"
    "                       with its peak: in.wav -> in.snd: 22000 Hz, 3.20 s,\n"
    "                       70,400 bytes, peak -0.1 dBFS\n"
    "  -j, --jobs=N         convert up to N files at once (default: one per\n"
    "                       processor); lines and messages stay in the files' order\n"
    "      --info           show each .snd file's header and its notes or samples\n"
    "      --format=FORMAT  --info's form: text (the default), or json: one JSON\n"
    "                       object a line per file, numbers ungrouped\n"
    "      --to-wav         write each sound of each .snd file as an 8-bit WAV file\n"
    "                       (several: NAME-1.wav, NAME-2.wav...)\n"
    "  -h, --help           display this help and exit\n"
    "      --version        output version information and exit\n"
    "\n"
    "Exit status: 0 when every file was done, 1 when any failed (the others are\n"
    "still done), 2 for a wrong command line, 128+N after signal N.\n"
    "\n"
    "The manual page (man sndconv) has examples and the .snd forms it reads.\n";

// SNDCONV_VERSION is joined to the literals around it, so it must expand to a quoted string; a
// bare number would not compile. Defined as "9.9", it would make the first line "sndconv 9.9".
constexpr std::string_view kVersion =
    "sndconv " SNDCONV_VERSION "\n"
    "Copyright (c) 2026 Sorvo\n"
    "License MIT: <https://opensource.org/licenses/MIT>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

}  // namespace

// The view points into a string literal, which lives as long as the program, so a caller may keep
// it without a copy. Its length was fixed at compile time.
std::string_view help_text() { return kHelp; }
// The same lifetime holds here; the version macro is already part of the literal.
std::string_view version_text() { return kVersion; }

}  // namespace sndconv::cli
