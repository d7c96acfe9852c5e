/*
 * Runs the built program as a child through popen, sends "quit" on its standard input, and checks
 * the lines and games it writes into the test's temporary directory. ReadStrictPgn replays each
 * written game on the shared position CTD->pos with FindLegalMove and MakeMove, so SetUpTestSuite
 * runs StartUpDefaults first. WaitForText polls a file until text appears, and QuitOnceShown adds
 * a bound on how long the program takes to exit after "quit". The tests cover match mode, games
 * written onto the standard streams, the self-play tuner, weights clamped to their ranges and bad
 * parameter files.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board/bitboard.h"
#include "board/fen.h"
#include "board/legal.h"
#include "board/makemove.h"
#include "engine/console_pgn.h"
#include "engine/startup.h"
#include "engine/test/tempdir.h"
#include "search/records.h"

namespace {

using Clock = std::chrono::steady_clock;

// Tags by name; moves counts the plies that replayed legally.
struct PgnGame {
  std::map<std::string, std::string> tags;
  int moves = 0;
};

// Reads games as a strict PGN reader does: quoted tag values, a blank line,
// move text ending in the result that the Result tag names, every move legal
// when replayed (so a promotion must name its piece).
std::vector<PgnGame> ReadStrictPgn(const std::string& text) {
  // A tag line must match this whole pattern, with its value quoted; any other non-empty line
  // before the moves fails the EXPECT below.
  static const std::regex tag(R"re(\[(\w+) "([^"]*)"\])re");
  static const std::regex comment(R"(\{[^{}]*\})");
  std::vector<PgnGame> games;
  PgnGame g;
  bool in_moves = false;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (!in_moves) {
      if (std::regex_match(line, m, tag)) {
        g.tags[m[1]] = m[2];
      } else if (line.empty() && !g.tags.empty()) {
        in_moves = true;
        // Every game replays from fen_opn, so a game set up elsewhere would fail its first illegal
        // move.
        SetPosition(&CTD->pos, fen_opn);
      } else {
        EXPECT_EQ(line, "") << "game " << games.size() + 1;
      }
      continue;
    }
    // Single-line brace comments (the scores) become blanks, so only move words and the result are
    // left.
    std::istringstream words(std::regex_replace(line, comment, " "));
    for (std::string w; words >> w;) {
      // The result word closes the game and the rest of its line is skipped; it must equal the
      // Result tag.
      if (w == "1-0" || w == "0-1" || w == "1/2-1/2" || w == "*") {
        EXPECT_EQ(w, g.tags["Result"]) << "game " << games.size() + 1;
        games.push_back(g);
        g = PgnGame{};
        in_moves = false;
        break;
      }
      // A falsy move ends the whole read, returning only the games completed before it.
      const Move move = FindLegalMove(&CTD->pos, w.c_str());
      if (!move) {
        ADD_FAILURE() << "game " << games.size() + 1 << ": " << w << " is no legal move";
        return games;
      }
      MakeMove(&CTD->pos, move);
      g.moves++;
    }
  }
  // A file that stops partway through a game's moves fails here.
  EXPECT_FALSE(in_moves) << "the last game has no result";
  return games;
}

// Re-reads the whole file every 20 ms until text shows or the deadline passes; 60 seconds allows
// about 3000 reads.
bool WaitForText(const std::string& path, const std::string& text, int seconds) {
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  while (ReadFile(path).find(text) == std::string::npos) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

int CountText(const std::string& text, const std::string& what) {
  int n = 0;
  // Each search resumes one character past the last hit, so overlapping matches count: "aa" in
  // "aaa" gives 2.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

class MatchTool : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(StartUpDefaults()); }
  InTempDir dir;

  // The program in the temporary directory, output to out.txt, its standard
  // input the returned pipe.
  FILE* Start(const std::string& args) {
    // exec makes the program replace the shell, so pclose waits for the program itself and returns
    // its wait status.
    const std::string cmd = "exec '" KERV_BINARY "' " + args + " > out.txt 2> err.txt";
    return popen(cmd.c_str(), "w");
  }
  // Sends "quit" once text shows in out.txt, which it does after the given
  // number of games, and waits for the end; returns the games that pgn held
  // by then.
  int QuitOnceShown(FILE* in, const std::string& text, int games, const std::string& pgn) {
    const auto started = Clock::now();
    EXPECT_TRUE(WaitForText("out.txt", text, 60)) << ReadFile("out.txt");
    // A game's time as this run measured it: a busy machine slows the games
    // and the bound alike.
    const Clock::duration game = (Clock::now() - started) / games;
    // Games on file when "quit" is sent; callers allow at most one more, the game in progress.
    const int written = CountText(ReadFile(pgn), "[Event ");
    std::fputs("quit\n", in);
    std::fflush(in);
    const auto quit_at = Clock::now();
    // WEXITSTATUS takes the exit code out of pclose's wait status.
    EXPECT_EQ(WEXITSTATUS(pclose(in)), 0);
    // Bound: e.g. 19 games in 38 s give 2 s a game, so 10 s; a fast run still gets 5 s.
    EXPECT_LT(Clock::now() - quit_at, std::max<Clock::duration>(5 * game, std::chrono::seconds(5)));
    return written;
  }
  // The input is sent in full and the pipe closed before waiting; returns the raw wait status.
  int Run(const std::string& args, const std::string& input) {
    FILE* in = Start(args);
    std::fputs(input.c_str(), in);
    return pclose(in);
  }
};

TEST_F(MatchTool, GamesReadBackAndAgreeWithTheProgressLineAndQuitEndsWithinAGame) {
  WriteFile("test1.rc", "# one weight changed\nking_safety = 50\n");
  // The progress line after 19 games shows the program has finished at least that many.
  const int written = QuitOnceShown(Start("-d 2 -match games.pgn"), "  19 games,", 19, "games.pgn");

  const std::string out = ReadFile("out.txt");
  EXPECT_EQ(out.rfind("loaded parameters from test1.rc\nStarting match...\n", 0), 0u) << out;
  const std::vector<PgnGame> games = ReadStrictPgn(ReadFile("games.pgn"));
  ASSERT_GE(games.size(), 19u);
  EXPECT_LE(int(games.size()), written + 1);

  int score[3] = {0, 0, 0};  // wins, losses, draws of Player1 in the first 19 games
  for (int i = 0; i < 19; i++) {
    const std::string& r = games[i].tags.at("Result");
    const bool white = games[i].tags.at("White") == "Player1";
    // Index 2 for a draw; otherwise 0 when the winning colour is Player1's, as with "0-1" when
    // Player1 has Black, else 1.
    score[r == "1/2-1/2" ? 2 : (r == "1-0") == white ? 0 : 1]++;
  }
  int shown[3] = {-1, -1, -1};
  // %*d skips the game count; a failed parse leaves -1, which cannot equal a score.
  std::sscanf(out.c_str() + out.find("  19 games,"), "%*d games, %d %d %d", &shown[0], &shown[1], &shown[2]);
  EXPECT_EQ(std::vector<int>(shown, shown + 3), std::vector<int>(score, score + 3));

  // The console's own reader plays every game to its end.
  for (size_t i = 0; i < games.size(); i++) {
    ::testing::internal::CaptureStdout();
    // The console reader must replay the same number of plies as ReadStrictPgn did.
    LoadGame("games.pgn", std::to_string(i + 1).c_str());
    const std::string shown_load = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(CTD->game_ply, games[i].moves) << "game " << i + 1 << "\n" << shown_load;
  }
}

// Onto the program's own output or error, a pipe or the file behind it: the
// program's lines there and the games after them, nothing moved or left beside.
TEST_F(MatchTool, GamesOntoTheStandardStreamsFollowTheProgramsLines) {
  // Writing "quit" into a pipe whose reader has exited would otherwise kill the test.
  std::signal(SIGPIPE, SIG_IGN);  // a run that failed has ended before its "quit"
  WriteFile("test1.rc", "");
  // Games to standard output through a pipe, to standard error merged into a pipe, and to standard
  // output that is out.txt itself.
  const std::string runs[][3] = {{"/dev/stdout", "", "| cat"}, {"/dev/stderr", "2>&1", "| cat"}, {"/dev/stdout", "", ""}};
  for (const auto& [target, inner, pipe] : runs) {
    // The echoed exit status lands after the program's output and must follow the last game's
    // blank line.
    const std::string cmd = "{ '" KERV_BINARY "' -d 1 -match " + target + " " + inner + "; echo \"status $?\"; } " +
                            pipe + " >out.txt";
    // Without this, WaitForText could find the previous run's "[Result ".
    std::filesystem::remove("out.txt");
    FILE* in = popen(cmd.c_str(), "w");
    EXPECT_TRUE(WaitForText("out.txt", "[Result ", 60)) << cmd << "\n" << ReadFile("out.txt");
    std::fputs("quit\n", in);
    pclose(in);
    const std::string out = ReadFile("out.txt");
    EXPECT_EQ(out.rfind("loaded parameters from test1.rc\nStarting match...\n[Event \"selfplay\"]\n", 0), 0u) << cmd;
    EXPECT_TRUE(out.ends_with("\n\nstatus 0\n")) << cmd << "\n" << out;
    // Three entries mean the match left no file of its own beside these.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 3) << cmd;  // test1.rc, kerv.log, out.txt
  }
}

TEST_F(MatchTool, SelfPlayTunerShowsItsRoundsAndQuitEndsItWithinAGame) {
  // The tuner's games go to self.pgn.
  const int written = QuitOnceShown(Start("-d 1 -tune4"), "ngames= 20\n", 20, "self.pgn");

  const std::string out = ReadFile("out.txt");
  const std::string first = out.substr(0, out.find("ngames= 20\n"));
  EXPECT_EQ(first.rfind("Starting match...\nngames= 0\n * knight_value_op          :  380.0  ", 0), 0u) << out;
  // Seventeen weight lines are shown before the round at 20 games.
  EXPECT_EQ(CountText(first, "\n * "), 17) << first;
  EXPECT_NE(first.find("\n * hung_piece_op            :  -32.0  "), std::string::npos) << first;
  const std::vector<PgnGame> games = ReadStrictPgn(ReadFile("self.pgn"));
  EXPECT_GE(games.size(), 20u);
  EXPECT_LE(int(games.size()), written + 1);
}

// Every weight of test1.rc at 32767, at -32768 and beyond any integer is held
// to its range, one line each, and played (under the sanitizers in their build).
TEST_F(MatchTool, ExtremeWeightsAreHeldToTheirRangesAndPlayed) {
  const std::string keys = "pawn_value knight_value bishop_value rook_value queen_value bishop_pair knight_mobility "
                           "bishop_mobility rook_mobility queen_mobility pawn_doubled pawn_backward pawn_isolated "
                           "pawn_weak pawn_connected pawn_candidate pawn_passed rook_open_file rook_half_open_file "
                           "rook_rank7 rook_trapped queen_rank7 knight_outpost bishop_outpost king_safety pawn_shield "
                           "pawn_storm";
  // Each key of the list gets the extreme twice; both must be clamped.
  for (const std::string extreme : {" 32767", " -32768"}) {
    std::istringstream words(keys);
    // Values past the 32-bit range also come back as one clamped line each.
    std::string rc = "knight_value = 4294967306, -99999999999999999999\ncontempt 4294967446\n";
    for (std::string key; words >> key;) rc += key + extreme + extreme + "\n";
    WriteFile("test1.rc", rc);
    FILE* in = Start("-d 1 -match g.pgn");
    EXPECT_TRUE(WaitForText("g.pgn", "[Result ", 120)) << ReadFile("out.txt") << ReadFile("err.txt");
    std::fputs("quit\n", in);
    EXPECT_EQ(WEXITSTATUS(pclose(in)), 0);
    const std::string out = ReadFile("out.txt");
    const char* first = "test1.rc: knight_value out of range, set to 2000 20\n"
                        "test1.rc: contempt out of range, set to 150\ntest1.rc: pawn_value out of range, set to ";
    EXPECT_EQ(out.rfind(first, 0), 0u) << out;
    // 29 lines: the first two lines of test1.rc plus the 27 keys, knight_value counted once more.
    EXPECT_EQ(CountText(out, " out of range, set to "), 29) << out;
    EXPECT_EQ(ReadFile("err.txt"), "");
  }
}

TEST_F(MatchTool, BadParameterFilesCostOneLineAndNeverTheMatch) {
  // Split so the hex escape ends before "ELF", which it would otherwise keep reading as digits.
  std::string binary = "\x7f" "ELF";
  // Three zero bytes, which a string literal would cut short.
  binary += std::string(3, '\0') + "\xff\xfe\n";
  std::string table = "PST_pawn_op\n";
  // Seven rows, short of a full table, so the table is read but left out of the evaluation.
  for (int k = 0; k < 7; k++) table += "0 1 2 3 4 5 6 7\n";
  const struct {
    const char* name;
    std::string rc;  // empty: no file
    std::string pgn;
    std::vector<std::string> lines;
    // Expected exit code of the program.
    int status = 0;
  } cases[] = {
      {"missing", "", "g.pgn", {"Can't open file test1.rc\n\n"}, 1},
      {"long and binary lines", std::string(10000, 'x') + "\nSyzygyPath = " + std::string(143, 'p') +
                                    "\npawn_value = 95, 115\n" + binary,
       "g.pgn", {"test1.rc: 1 lines over 255 characters skipped\n", "loaded parameters from test1.rc\n",
                 "Starting match...\n"}},
      {"short table", table, "g.pgn",
       {"the piece-square tables of test1.rc are read but do not change the evaluation\n", "Starting match...\n"}},
      {"empty file, no game file", "#\n", "no/such/dir.pgn", {"can't open no/such/dir.pgn\n"}, 1},
  };
  for (const auto& c : cases) {
    // Removed every time, so the empty rc of "missing" leaves no file behind from the previous
    // case.
    std::filesystem::remove("test1.rc");
    if (!c.rc.empty()) WriteFile("test1.rc", c.rc);
    // "quit" goes in at once; each case needs only its startup lines.
    EXPECT_EQ(WEXITSTATUS(Run("-match " + c.pgn, "quit\n")), c.status) << c.name;
    const std::string out = ReadFile("out.txt");
    for (const std::string& line : c.lines) EXPECT_NE(out.find(line), std::string::npos) << c.name << "\n" << out;
    EXPECT_EQ(ReadFile("err.txt"), "") << c.name;
  }
}

}  // namespace
