// The particle-system record (readRecord), as a ".part" file or a project
// file's particle item gives it, and the system then running on what was read:
// a few updates of the simulation, as the Main view would make them.
#include <cstddef>
#include <cstdint>
#include <locale>
#include <sstream>
#include <string>

#include <SFML/System/Time.hpp>

#include "FuzzSupport.h"
#include "particles/ParticleRecord.h"
#include "particles/ParticleSystem.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Window-free: the systems keep their vertices in memory only.
    ParticleSystem::setVertexBuffersEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    in.imbue(std::locale::classic());
    ParticleSystem system;
    readRecord(in, system);

    const sf::Time steps[] = {sf::milliseconds(16), sf::milliseconds(16), sf::seconds(1.f), sf::Time::Zero};
    for (sf::Time dt : steps) {
        system.simulate(dt);
        ORN_FUZZ_CHECK(system.vertices.size() ==
                       system.particles.size() * static_cast<std::size_t>(system.verticesPerParticle()));
        ORN_FUZZ_CHECK(system.liveParticleCount() <= system.capacity());
    }
    system.createParticles(0.5f);
    ORN_FUZZ_CHECK(system.liveParticleCount() <= system.capacity());
    return 0;
}
