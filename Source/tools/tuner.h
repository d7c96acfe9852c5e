// The tuning error of the evaluation over a training file, and the gradient
// tuner that lowers it.
#pragma once
#include <string>
#include <vector>

// 1 / (1 + 10^(-score / 400)): the expected result for a centipawn score.
double WinProbability(int score);

// A training file's lines, read once, so that a pipe gives what a file does.
// The tuners draw their samples from it and measure them here: never through
// the files they write them to, which may lead anywhere.
struct TrainingSet {
  std::string path;
  std::vector<std::string> lines;
};
// Lines drawn from a training set that outlives them.
using Sample = std::vector<const std::string*>;

// False, after one line naming the file, when it cannot be read.
bool ReadTrainingSet(const char* path, TrainingSet* set);

// Draws each line of in with the given percent chance into *sample and writes
// them to out, each with one line end; out is put in place once whole. False,
// after one line naming the file, when out is in's own file or cannot be
// written; the old out is kept then.
bool RandPick(const TrainingSet& in, const char* out, int percent, Sample* sample);

// The tuning error of a sample, as Process_EPD_File measures a file.
double SampleError(const Sample& sample);

// Mean of |P - result|^1.5 over the file's positions with a c9 result, the
// file read once as it goes; 1.0
// when the file cannot be read, 0.0 when it holds none. With write set
// (-mktune) the positions whose stored scores agree go to "tune_new.epd";
// *status (when given) becomes the exit status: 1 after one line when the file
// cannot be read or is "tune_new.epd" itself (nothing is written then),
// "tune_new.epd" cannot be created or written, or the file holds no training
// position, else 0. A run that fails keeps the old "tune_new.epd".
double Process_EPD_File(const char* path, int write, int* status = nullptr);

// -tune: the gradient tuner over the file named by PBlock's tool file
// argument, read once. Returns the exit status: 1 after one line when the
// file cannot be read, holds no training position or is "tune.log" or a sample file itself
// (nothing is written then), or when one of those cannot be created or
// written, else 0. "tune.log" grows as the passes go; the samples are put in
// place when the run ends, the last pass's as "junk.epd". A run that fails
// leaves all three as they were; one ended by "quit" keeps what it wrote.
int TuneGradient();
