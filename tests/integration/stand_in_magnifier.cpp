// Stands in for the HUD magnifier in the controller's tests: it only lives
// until it is ended, as the real program does.
#include <unistd.h>

int main() {
    for (;;) pause();
}
