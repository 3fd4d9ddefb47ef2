/*
 * Holds the node ports, starting from the build settings' standard and group-180 ports.
 */
#include "forwarding/net/Endpoints.h"

#include "forwarding/net/ChannelSettings.h"

namespace morvex {

NodePorts& nodePorts() {
    static NodePorts* ports = new NodePorts{settings::kNodePort, settings::kNodePortGroup180};
    return *ports;
}

}  // namespace morvex
