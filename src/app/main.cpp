#include "app/startup.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    try {
        if (!velmora::startup_phase_a(argc, argv)) return 0;
    } catch (const std::exception& e) {
        std::cerr << "velmora: start-up failed: " << e.what() << std::endl;
        return 1;
    }
    return velmora::startup_phase_b(argc, argv);
}
