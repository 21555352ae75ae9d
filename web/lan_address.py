"""The address a phone on the same network reaches this machine at, for scripts/play-web.sh
--lan: that of the interface the default route leaves by, not merely the first address the
machine has (which may be a container's bridge or a VPN's). Prints it; names the machine's
other addresses on the error stream when it has several.

The route is looked up, nothing is sent: connect() on a UDP socket only picks the route and
the source address for it.
"""

import socket
import subprocess
import sys

# Documentation addresses, nobody's: the route to them is the default route.
ROUTE_PROBES = [(socket.AF_INET, "192.0.2.1"), (socket.AF_INET6, "2001:db8::1")]


def default_route_source(family, probe):
    """This machine's address on the default route of the family, or None without one."""
    try:
        with socket.socket(family, socket.SOCK_DGRAM) as looker:
            looker.connect((probe, 9))
            return looker.getsockname()[0]
    except OSError:
        return None


def machine_addresses():
    """Every address of this machine on a network, as `hostname -I` lists them."""
    listed = subprocess.run(["hostname", "-I"], capture_output=True, text=True, check=False)
    return listed.stdout.split()


def choose(route_sources, addresses):
    """The address to serve on and the machine's others: the first default route's source
    (IPv4's before IPv6's), else the first address listed; None without any."""
    chosen = next((source for source in route_sources if source), None)
    chosen = chosen or next(iter(addresses), None)
    return chosen, [address for address in addresses if address != chosen]


def main():
    chosen, others = choose([default_route_source(*probe) for probe in ROUTE_PROBES],
                            machine_addresses())
    if chosen is None:
        print("This machine has no network address to serve on.", file=sys.stderr)
        return 1
    print(chosen)
    if others:
        print(f"Serving on {chosen}, the address of the default route. This machine also has "
              f"{', '.join(others)}: --address ADDRESS serves on one of them instead.",
              file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
