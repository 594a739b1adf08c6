// The generator's own workspace bank: every series the model uses, written to
// a standard .bnk file as it is computed and indexed in the .ind file at the
// end of the run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace vq {

inline constexpr int kMaxSeries = 3000;
inline constexpr size_t kNamePoolFull = 32981;
inline constexpr long long kHeaderBytes = 86;

struct Workspace {
    FILE* bnk = nullptr;
    FILE* ind = nullptr;
    std::string bnkName, indName;
    std::vector<std::string> names;             // in workspace order
    std::unordered_map<std::string, int> index; // name -> workspace index
    size_t poolChars = 0;                       // characters in the name pool with zero bytes
    std::vector<uint16_t> useCount;             // nonzero: endogenous
    std::vector<uint8_t> maxLag;
    bool headerWritten = false;                 // the bank has its header: records may follow
};
extern Workspace ws;

int findInWorkspace(const std::string& name);
// Counts one more equation or operation that computes series idx in the
// model (endogenous); an index that is no workspace series is passed over.
void raiseUse(int idx);
int addToWorkspace(const std::string& name, const std::vector<float>& values);
// Reads series i into the buffer (the first n observations); sets the current
// frequency. -1 after the messages (none when quiet) and waitKey.
int readWorkspaceSeries(int i, std::vector<float>& buf, bool quiet);
void writeWorkspaceHeader();
int writeIndex();
// For a run that stops before its end: the index written for the series
// stored so far, so that the pair stays one bank kuvo can read (nothing when
// the bank never got its header or the index is already written and closed).
void writeIndexOnStop();
// The name pool with offsets as the index file holds it.
size_t namePoolChars();
// Opens name as a workspace file made anew (emptied), for reading and
// writing. A bank file another program is writing (a kuvo's workspace, a
// kuvo's wsbank) is refused and left as it is: the file is locked as the
// kuvo program locks the banks it writes, before anything is emptied, and
// the lock is held until the workspace is closed. Null after the message.
FILE* createWorkspaceFile(const std::string& name);
void closeWorkspace();
void resetWorkspace();

}  // namespace vq
