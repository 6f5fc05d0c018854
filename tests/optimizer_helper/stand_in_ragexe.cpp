// Plays a game client for the assigner: a few threads that idle until killed.
#include <chrono>
#include <thread>
#include <vector>

int main() {
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i) {
        threads.emplace_back([] {
            for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
        });
    }
    for (auto& t : threads) t.join();
}
