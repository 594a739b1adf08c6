// kuvo without a window: runs an add file (--batch) or the lines of standard
// input as typed in the command box; the results pane is standard output.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <unistd.h>

#ifdef KUVO_HAVE_READLINE
#include <readline/history.h>
#include <readline/readline.h>
#endif

#include "lang/cmdcache.h"
#include "lang/cmdloop.h"
#include "command/engine.h"
#include "lang/session.h"
#include "lang/tokens.h"
#include "platform/host.h"
#include "platform/interrupts.h"
#ifdef KUVO_HAVE_WINDOW
#include "shell/sideservices.h"
#include "shell/windowstart.h"
#else
#include "spreadsheet/uno/unobackend.h"
#endif
#include "platform/paths.h"

#ifdef KUVO_SIDE_PATH
#include <dlfcn.h>
#include <sys/stat.h>

#include <filesystem>
#endif

namespace {
#ifdef KUVO_SIDE_PATH
// The window, the graphs' Qt side and the spreadsheet's UNO backend are one
// shared object, installed beside the program (lib/kuvo/kuvoside.so next to
// its bin folder; the build tree has the same layout). It is loaded the first
// time something needs it, so that a run that draws no graph and opens no
// spreadsheet never loads Qt or the office's libraries (most of the time kuvo
// takes to start). It finds the engine in kuvo itself, which exports it.
void* side = nullptr;

// The side's file: KUVO_SIDE_PATH from the folder of the program itself, the
// link followed (/proc/self/exe), so that a symbolic link to kuvo elsewhere
// still finds the side of the installation it points into.
std::string sidepath() {
    std::string exe(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", exe.data(), exe.size() - 1);
    if (n <= 0) return {};
    exe.resize(static_cast<size_t>(n));
    const size_t slash = exe.rfind('/');
    if (slash == std::string::npos) return {};
    return std::filesystem::path(exe.substr(0, slash + 1) + KUVO_SIDE_PATH).lexically_normal().string();
}

void loadside() {
    const std::string path = sidepath();
    std::string why;
    struct stat st;
    if (path.empty())
        why = std::string("its own path is unknown: /proc/self/exe: ") + std::strerror(errno);
    else if (stat(path.c_str(), &st) != 0)
        why = std::strerror(errno);
    else if (!(side = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))) {
        const char* e = dlerror();
        why = e ? e : "unknown error";
        // dlerror often starts with the file's name, which the message gives already.
        if (why.rfind(path + ": ", 0) == 0) why.erase(0, path.size() + 2);
    }
    if (!side)
        std::fprintf(stderr, "kuvo: cannot load its window, graph and spreadsheet side %s (%s)\n",
                     path.empty() ? KUVO_SIDE_PATH : path.c_str(), why.c_str());
}
#endif

// The program's services (spreadsheet/services.h), filled in main; the
// side's part is filled when the side is loaded.
EngineServices services;

#ifdef KUVO_SIDE_PATH
// The engine's late loader: loads the side, then has it fill its services
// and hands them to the engine.
void loadsideservices() {
    loadside();
    auto fill = side ? reinterpret_cast<void (*)(EngineServices*)>(dlsym(side, "kuvo_side_services")) : nullptr;
    if (!fill) return;
    fill(&services);
    installsideservices(services);
}
#endif

void usage(FILE* out) {
    std::fprintf(out,
                 "Usage: kuvo [--answer ok|cancel] [--batch FILE [ARGS...] | FILE]\n"
                 "\n"
                 "Runs the kuvo command language without a window. With --batch, runs the\n"
                 "add file FILE as 'add FILE ARGS...' would and exits; otherwise reads\n"
                 "commands from standard input, one per line, as typed in the command box.\n"
                 "The results pane is standard output; questions go to standard error.\n"
                 "\n"
                 "Options:\n"
                 "  --batch FILE [ARGS...]  run an add file headless\n"
                 "  --answer ok|cancel      answer to questions when input is not a terminal\n"
                 "                          (default ok)\n"
                 "  --help                  show this help and exit\n"
                 "  --version               show the version and exit\n"
                 "\n"
                 "Exit status: 0 when the run ended normally, 1 after an error, 2 after\n"
                 "Escape (Ctrl-C) or a cancelled question, 64 for a wrong command line.\n");
}

int exitcode(CmdStatus s) {
    switch (s) {
    case CMD_ERR:
        return 1;
    case CMD_ESC:
        return 2;
    default:
        return 0;
    }
}
}  // namespace

int main(int argc, char** argv) {
    // The engine's services: its own, the console as the results pane, and
    // the graphs' Qt side and the office, late from the side when there is
    // one, else linked into the program (without Qt, metafiles only and the
    // fixed text metrics).
    HeadlessHost console;
    services = engineservices();
    services.host = &console;
#ifdef KUVO_SIDE_PATH
    services.lateloader = loadsideservices;
#elif defined(KUVO_HAVE_WINDOW)
    sideservices(services);
#else
    services.sheetbackend = makeUnoBackend;
    services.unused = SERVICE_MEASURER | SERVICE_EXPORTER | SERVICE_PRINTER;
#endif
    installengine(services);
    bool batch = false;
    std::string file;
    std::vector<std::string> args;
    int i = 1;
    for (; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        }
        if (a == "--version") {
            std::printf("kuvo %s\n", KUVO_VERSION_TEXT);
            return 0;
        }
        if (a == "--answer" && i + 1 < argc) {
            std::string v = argv[++i];
            if (v == "ok")
                console.setAnswer(HeadlessHost::Answer::Ok);
            else if (v == "cancel")
                console.setAnswer(HeadlessHost::Answer::Cancel);
            else {
                std::fprintf(stderr, "kuvo: --answer takes ok or cancel, not '%s'\n", v.c_str());
                return 64;
            }
            continue;
        }
        if (a.rfind("--answer=", 0) == 0) {
            std::string v = a.substr(9);
            if (v != "ok" && v != "cancel") {
                std::fprintf(stderr, "kuvo: --answer takes ok or cancel, not '%s'\n", v.c_str());
                return 64;
            }
            console.setAnswer(v == "ok" ? HeadlessHost::Answer::Ok : HeadlessHost::Answer::Cancel);
            continue;
        }
        if (a == "--batch") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "kuvo: --batch needs a file name\n");
                return 64;
            }
            batch = true;
            file = argv[++i];
            for (++i; i < argc; ++i) args.emplace_back(argv[i]);
            break;
        }
        if (a[0] != '-') {  // kuvo FILE: the first add file; later names are ignored
            if (file.empty()) file = a;
            continue;
        }
        std::fprintf(stderr, "kuvo: unknown option '%s' (try --help)\n", a.c_str());
        return 64;
    }

    const bool tty = isatty(STDIN_FILENO);
    console.setInteractive(tty && !batch);
    HeadlessHost::catchInterrupt();
    // A terminal gets each line as it is finished; a file or a pipe gets the
    // lines of each command in one write when the command ends (the host
    // hands them on at its Escape poll), not one system call a line.
    static char outbuf[1 << 16];
    if (isatty(STDOUT_FILENO))
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
    else
        std::setvbuf(stdout, outbuf, _IOFBF, sizeof outbuf);

#ifdef KUVO_SIDE_PATH
    // A display and a person at the keyboard: the window. Input from a pipe
    // or a file, or no display that answers, keeps the console program.
    if (!batch && tty) {
        loadlateparts();
        auto wanted = side ? reinterpret_cast<bool (*)()>(dlsym(side, "kuvo_window_wanted")) : nullptr;
        auto run = side ? reinterpret_cast<int (*)(int, char**, const char*)>(dlsym(side, "kuvo_run_window")) : nullptr;
        if (wanted && run && wanted()) return run(argc, argv, file.c_str());
    }
#elif defined(KUVO_HAVE_WINDOW)
    // A display and a person at the keyboard: the window. Input from a pipe
    // or a file, or no display that answers, keeps the console program.
    if (!batch && tty && windowWanted()) return runWindow(argc, argv, file);
#endif
    // The console program ends on SIGTERM and SIGHUP at a point where its
    // files are whole (see interrupts.h).
    catchstopsignals();
    if (CmdStatus s = startsession(); s == CMD_QUIT) return 0;
    // Without k.cfg the session goes on, but with no workspace every f fails:
    // say how to make one.
    if (!pathexists("k.cfg"))
        std::fputs("kuvo: there is no workspace without k.cfg. Copy examples/k.cfg of the kuvo sources into\n"
                   "      this folder (see \"k.cfg: the workspace\" in the reference manual) and start again.\n",
                   stderr);

    // Leaving without quit still shuts down as quit would, so that cached
    // series and a held-back index reach the bank files.
    // SIGTERM or SIGHUP ends the command under way as Escape does; the
    // program then shuts down the same way and dies of that signal.
    if (batch) {
        CmdStatus s = stopsignal() ? CMD_ESC : runtoplevel(addline(file, args));
        if (s == CMD_QUIT) return 0;
        closeProgram();
        endbystopsignal();
        return exitcode(s);
    }

    CmdStatus last = CMD_OK;
    if (!file.empty()) {
        last = runtoplevel(addline(file, {}));
        if (last == CMD_QUIT) return 0;
    }
#ifdef KUVO_HAVE_READLINE
    if (tty) {
        while (!stopsignal()) {
            char* line = readline("kuvo> ");
            // readline gives up its line on SIGTERM and SIGHUP: it is not run.
            if (!line || stopsignal()) {
                std::free(line);
                break;
            }
            std::string l = line;
            std::free(line);
            if (!l.empty()) add_history(l.c_str());
            commandcache.add(l);
            last = runtoplevel(l);
            if (last == CMD_QUIT) return 0;
        }
        closeProgram();
        endbystopsignal();
        return 0;
    }
#endif
    std::string l;
    while (!stopsignal() && std::getline(std::cin, l)) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        commandcache.add(l);
        last = runtoplevel(l);
        if (last == CMD_QUIT) return 0;
    }
    closeProgram();
    endbystopsignal();
    return exitcode(last);
}
