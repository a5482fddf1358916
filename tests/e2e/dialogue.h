/*
 * Builds expected screen text and input bytes for the end-to-end tests. The fixed screens are made
 * from lines joined with CR LF, and the functions put a run's answers or error code into the text
 * around them. A whole expected output is formed by joining these pieces in the order of the run.
 * Because such text can be compared byte for byte, spaces and blank lines count as much as words.
 */
#pragma once
// What the program writes to a redirected standard output, piece by piece, and the input
// files the tests convert.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "support/riff_wave.h"
#include "support/snd_bytes.h"

namespace sndconv::e2e {

using test_support::little_endian;
using test_support::snd_header;

// The lines of a CR LF text.
inline std::vector<std::string> lines_of(const std::string& text) {
  // Each pass takes the text up to the next CR LF and resumes two characters later, past the pair.
  // "a\r\n\r\nb\r\n" gives "a", "" and "b": a blank line is kept as an empty string, and the final
  // CR LF starts no further line.
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The last line gets its CR LF too, so results can be joined with no separator, and an empty
// string gives a blank line.
inline std::string crlf_lines(std::initializer_list<std::string_view> lines) {
  std::string out;
  for (const std::string_view line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

// Must stay above the two screens that start with it, since they copy its text when they are
// initialized.
inline const std::string kBanner = crlf_lines({
    "Sorvo .wav  to .snd Converter with RIFF WAVEfmt Header Killer",
    "*************************************************************",
});

inline constexpr std::string_view kPressAnyKey = "PRESS ANY KEY TO CONTINUE";

inline const std::string kFirstScreen = kBanner + crlf_lines({
    "-I cannot be held responsible for any damages this program",
    " may occur on your computer.",
    "-If any problems should arise, please notify me by my inter-",
    " net address sorvo@example.org",
    "-The source code comes with this program: its README file tells where",
    " to find it and how to build it.",
    "-Have fun!!!",
    "-Thankyou goes out to Quostmar for Deskmate .snd file",
    " format. Thanks, dude!!!",
    "",
    kPressAnyKey,
});

inline const std::string kInstructionScreen = kBanner + crlf_lines({
    "-All non wave files will simply get a modified Deskmate Header",
    "-All RIFF WAVE files will have their headers truncated, to",
    " reduce initial sample noise.",
    "-Any errors that may occur during the execution of this program",
    " that are beyond the scope of this program cannot be reported",
    " upon.",
    "-If a RIFF WAVE file is detected, sampling rate is automatically",
    " selected from the RIFF WAVE header. Also, when stereo is detected",
    " detected sampling rate is doubled since sound.pdm only supports",
    " mono.",
    "",
});

// The three questions, each as it stands before its answer.
inline const std::string kInputPrompt = "Please enter the name of the input file:";
inline const std::string kSndPrompt = "Please enter the name of the .snd file(include extension):";
inline const std::string kEmbedPrompt =
    "Please enter the name to embed in the .snd file (10 characters):";

// The three questions with the answers as they are echoed.
inline std::string name_questions(std::string_view input, std::string_view snd,
                                  std::string_view embed) {
  // The prompts carry no line end, because the answer is echoed on the same line; the CR LF is
  // added after each answer here.
  std::string out = kInstructionScreen;
  out += kInputPrompt + std::string(input) + "\r\n";
  out += kSndPrompt + std::string(snd) + "\r\n";
  out += kEmbedPrompt + std::string(embed) + "\r\n";
  return out;
}

inline const std::string kChecking = "Checking for RIFF format WAVE file, please hold.\r\n";

inline std::string rate_menu(std::string_view answer) {
  // The question stays outside the list, which would put a CR LF between it and the answer.
  return crlf_lines({
             "RIFF based wave file not detected.",
             "Forming non RIFF based .snd file.",
             "Sample Rates Available:",
             "         1) 5500 samples/sec",
             "         2) 11000 samples/sec",
             "         3) 22000 samples/sec",
         }) +
         "Please enter 1,2, or 3 for the sampling rate: " + std::string(answer) + "\r\n";
}

inline const std::string kFarewell = crlf_lines({
    "If you need to ask questions about this program or if you happen",
    "to be interested in turbocharged cars, mail me at:",
    "",
    "",
    "",
    "Sorvo (sorvo@example.org)",
});

// The report of a failure the reporter explains, after the blank line that starts it.
inline std::string explained_report(int code, std::string_view message) {
  // Code 53 with "file not found" gives "You created an error code  53 " and then "which means
  // file not found!", with two spaces before the number and one after.
  return "\r\nYou created an error code  " + std::to_string(code) + " \r\nwhich means " +
         std::string(message) + "!\r\n\r\n\r\n";
}

inline std::string unexplained_report(int code) {
  // These spaces add to those in the sentence: code 7 reads "Error code  7 . Error code  7  is
  // unexplainable."
  const std::string number = " " + std::to_string(code) + " ";
  return "\r\nError code " + number + ". Error code " + number + " is unexplainable.\r\n";
}

using test_support::wav_file;

// Bytes 0..255 repeated: every byte value, 0x1A and CR LF among them.
inline std::string pattern_bytes(std::size_t count) {
  std::string bytes;
  // As 7 and 256 share no factor, each run of 256 bytes holds every value once, in steps of 7: 0,
  // 7, 14 up to 252, then 3. A shorter count leaves some values out.
  for (std::size_t i = 0; i < count; ++i) bytes.push_back(static_cast<char>(i * 7 % 256));
  return bytes;
}

}  // namespace sndconv::e2e
