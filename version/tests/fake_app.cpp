// Stands for the installed scanning application in the tests: writes its process id to the file
// named by $VLVERSION_FAKE_APP_PIDFILE (when set), then waits to be ended, 30 seconds at most.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main() {
    if (const char* pidFile = std::getenv("VLVERSION_FAKE_APP_PIDFILE")) {
        std::string temporary = std::string(pidFile) + ".tmp";
        if (FILE* out = std::fopen(temporary.c_str(), "w")) {
            std::fprintf(out, "%d\n", static_cast<int>(getpid()));
            std::fclose(out);
            std::rename(temporary.c_str(), pidFile);
        }
    }
    for (int second = 0; second < 30; ++second)
        sleep(1);
    return 0;
}
