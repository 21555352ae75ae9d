"""The address a phone on the same network reaches this machine at, for scripts/play-web.sh
--lan: one in a private range (RFC 1918, IPv6 unique local) on an interface of the local
network, not merely the first address the machine has (which may be a container's bridge) nor
that of the default route (which a full-tunnel VPN takes over: its tun or WireGuard device
then carries it, and a phone on the LAN cannot reach the tunnel's address). Prints it; names
the machine's other addresses on the error stream when it has several.

The interfaces come from `ip -json address` and `ip -json route`; the route is looked up,
nothing is sent: connect() on a UDP socket only picks the route and the source address for it.
"""

import collections
import ipaddress
import json
import socket
import subprocess
import sys

# Documentation addresses, nobody's: the route to them is the default route.
ROUTE_PROBES = [(socket.AF_INET, "192.0.2.1"), (socket.AF_INET6, "2001:db8::1")]

# Where a home or office network numbers its machines.
PRIVATE_NETWORKS = [ipaddress.ip_network(network) for network in
                    ("10.0.0.0/8", "172.16.0.0/12", "192.168.0.0/16", "fc00::/7")]

# The names VPN and dial-up links take: tun (OpenVPN and most others), tap (OpenVPN's bridged
# mode, an Ethernet-like link), wg (WireGuard), ppp (PPTP, L2TP, dial-up).
TUNNEL_NAME_PREFIXES = ("tun", "tap", "wg", "ppp")

# An interface as the choice sees it. point_to_point: the link has IFF_POINTOPOINT (a tunnel's
# two ends, no network of machines behind it); default_route: a default route leaves by it in
# some routing table (a VPN leaves the LAN's in place beside its own); addresses: its
# addresses on a network, as text, in the order the system lists them.
Interface = collections.namedtuple("Interface",
                                   "name point_to_point default_route addresses")


def is_tunnel(interface):
    """Whether the interface is a VPN's or a point-to-point link's, with no LAN behind it."""
    return interface.point_to_point or interface.name.startswith(TUNNEL_NAME_PREFIXES)


def is_private(address):
    """Whether the address is in a range a local network numbers its machines in."""
    ip = ipaddress.ip_address(address.split("%")[0])
    return any(ip in network for network in PRIVATE_NETWORKS)


def choose(interfaces, route_sources):
    """The address to serve on and the machine's others, in the order they are listed. Chosen
    is the first address on an interface that is no tunnel, before any tunnel's; among those,
    one a default route leaves by (its interface carries one, or it is the source the system
    picks for one: route_sources, IPv4's and IPv6's, None without one) before one no default
    route leaves by (a container's bridge); then one in a private range before another. None
    and [] without any address."""
    ranked = []
    for interface in interfaces:
        for address in interface.addresses:
            leaves_by_default = interface.default_route or address in route_sources
            ranked.append(((is_tunnel(interface), not leaves_by_default, not is_private(address),
                            len(ranked)), address))
    chosen = min(ranked)[1] if ranked else None
    return chosen, [address for _, address in ranked if address != chosen]


def default_route_source(family, probe):
    """This machine's address on the default route of the family, or None without one."""
    try:
        with socket.socket(family, socket.SOCK_DGRAM) as looker:
            looker.connect((probe, 9))
            return looker.getsockname()[0]
    except OSError:
        return None


def ip_json(*arguments):
    """What `ip -json ARGUMENTS` prints, parsed; [] when it prints nothing."""
    listed = subprocess.run(["ip", "-json", *arguments], capture_output=True, text=True,
                            check=True)
    return json.loads(listed.stdout or "[]")


def machine_interfaces():
    """This machine's interfaces with their addresses on a network: loopback and link-local
    addresses left out, as `hostname -I` leaves them."""
    leaving = {route.get("dev") for family in ("-4", "-6")
               for route in ip_json(family, "route", "show", "table", "all", "default")}
    return [Interface(link["ifname"], "POINTOPOINT" in link.get("flags", []),
                      link["ifname"] in leaving,
                      [each["local"] for each in link.get("addr_info", [])
                       if each.get("scope") == "global" and "local" in each])
            for link in ip_json("address", "show")]


def main():
    try:
        interfaces = machine_interfaces()
    except (OSError, subprocess.CalledProcessError, ValueError) as error:
        print(f"This machine's network interfaces cannot be read: {error}", file=sys.stderr)
        return 1
    chosen, others = choose(interfaces, [default_route_source(*probe) for probe in ROUTE_PROBES])
    if chosen is None:
        print("This machine has no network address to serve on.", file=sys.stderr)
        return 1
    print(chosen)
    if others:
        print(f"Serving on {chosen}, its address on the local network. This machine also has "
              f"{', '.join(others)}: --address ADDRESS serves on one of them instead.",
              file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
