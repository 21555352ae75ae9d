"""The address scripts/play-web.sh --lan serves on (web/lan_address.py), chosen from tables of
interfaces as the machine lists them: nothing is looked up on this machine's network, and
nothing is sent anywhere."""

import os
import sys
import unittest
from unittest import mock

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "web"))
import lan_address  # noqa: E402
from lan_address import Interface  # noqa: E402


def lan(name, *addresses, default_route=False):
    """An Ethernet or Wi-Fi interface."""
    return Interface(name, False, default_route, list(addresses))


def tunnel(name, *addresses, default_route=False):
    """A point-to-point link (IFF_POINTOPOINT): tun, WireGuard, ppp."""
    return Interface(name, True, default_route, list(addresses))


# (what, interfaces, the default routes' sources (IPv4, IPv6; None without one), the address
# chosen, the others named)
CHOICES = [
    ("a full-tunnel VPN holds the default route",
     [lan("wlan0", "192.168.1.23"), tunnel("tun0", "10.8.0.2", default_route=True)],
     ("10.8.0.2", None), "192.168.1.23", ["10.8.0.2"]),
    ("WireGuard beside the LAN's default route, a container's bridge listed first",
     [lan("docker0", "172.17.0.1"), lan("wlp2s0", "192.168.1.23", default_route=True),
      tunnel("wg0", "10.2.0.2", default_route=True)],
     ("10.2.0.2", None), "192.168.1.23", ["172.17.0.1", "10.2.0.2"]),
    ("a tap device (OpenVPN's bridged mode) is no point-to-point link, but a tunnel by name",
     [lan("tap0", "10.8.0.6", default_route=True), lan("eth0", "10.0.0.5")],
     ("10.8.0.6", None), "10.0.0.5", ["10.8.0.6"]),
    ("a point-to-point link of any name",
     [tunnel("vpn0", "10.9.0.2", default_route=True), lan("enp3s0", "192.168.0.10")],
     ("10.9.0.2", None), "192.168.0.10", ["10.9.0.2"]),
    ("a ppp link",
     [lan("ppp0", "10.64.0.7", default_route=True), lan("eth0", "172.20.4.9")],
     ("10.64.0.7", None), "172.20.4.9", ["10.64.0.7"]),
    ("IPv6 alone: a unique local address on the LAN, the tunnel's taken by the VPN",
     [lan("eth0", "2001:db8:5::20", "fd12:3456:789a::20"),
      tunnel("tun0", "fd00:8::2", default_route=True)],
     (None, "fd00:8::2"), "fd12:3456:789a::20", ["2001:db8:5::20", "fd00:8::2"]),
    # As before: the default route's source where it is on the LAN.
    ("a container's bridge and a VPN listed before the address on the default route",
     [lan("docker0", "172.17.0.1"), tunnel("tun0", "10.8.0.2"),
      lan("eth0", "192.168.1.20", default_route=True)],
     ("192.168.1.20", None), "192.168.1.20", ["172.17.0.1", "10.8.0.2"]),
    ("IPv4 and IPv6 default routes",
     [lan("eth0", "192.168.1.20", "2001:db8:5::20", default_route=True)],
     ("192.168.1.20", "2001:db8:5::20"), "192.168.1.20", ["2001:db8:5::20"]),
    ("no private address: the default route's source",
     [lan("eth0", "2001:db8:5::20", default_route=True)],
     (None, "2001:db8:5::20"), "2001:db8:5::20", []),
    ("a public address beside a tunnel: the one that is no tunnel's",
     [lan("eth0", "203.0.113.5"), tunnel("tun0", "10.8.0.2", default_route=True)],
     ("10.8.0.2", None), "203.0.113.5", ["10.8.0.2"]),
    ("a public address on the default route beside a container's private bridge",
     [lan("docker0", "172.17.0.1"), lan("eth0", "203.0.113.5", default_route=True)],
     ("203.0.113.5", None), "203.0.113.5", ["172.17.0.1"]),
    ("a tunnel alone", [tunnel("tun0", "10.8.0.2", default_route=True)],
     ("10.8.0.2", None), "10.8.0.2", []),
    ("no default route: the first LAN address",
     [tunnel("tun0", "10.8.0.2"), lan("eth0", "192.168.1.20")],
     (None, None), "192.168.1.20", ["10.8.0.2"]),
    ("no default route and no LAN address: the first address",
     [lan("eth0", "203.0.113.5"), lan("eth1", "198.51.100.7")],
     (None, None), "203.0.113.5", ["198.51.100.7"]),
    ("no address at all", [lan("eth0")], (None, None), None, []),
]

# What `ip -json address show` and `ip -json route show table all default` print on a
# laptop with Wi-Fi and an OpenVPN full tunnel (0.0.0.0/1 and 128.0.0.0/1 beside the LAN's
# default route), cut to the fields read.
IP_ADDRESSES = [
    {"ifname": "lo", "flags": ["LOOPBACK", "UP", "LOWER_UP"],
     "addr_info": [{"family": "inet", "local": "127.0.0.1", "scope": "host"},
                   {"family": "inet6", "local": "::1", "scope": "host"}]},
    {"ifname": "wlan0", "flags": ["BROADCAST", "MULTICAST", "UP", "LOWER_UP"],
     "addr_info": [{"family": "inet", "local": "192.168.1.23", "scope": "global"},
                   {"family": "inet6", "local": "fe80::1c2:3ff:fe44:5566", "scope": "link"}]},
    {"ifname": "tun0", "flags": ["POINTOPOINT", "MULTICAST", "NOARP", "UP", "LOWER_UP"],
     "addr_info": [{"family": "inet", "local": "10.8.0.2", "scope": "global"}]},
    {"ifname": "eth0", "flags": ["NO-CARRIER", "BROADCAST", "MULTICAST", "UP"],
     "addr_info": []},
]
IP_DEFAULT_ROUTES = {"-4": [{"dst": "default", "gateway": "192.168.1.1", "dev": "wlan0"}],
                     "-6": []}


def fake_ip_json(*arguments):
    return IP_DEFAULT_ROUTES[arguments[0]] if "route" in arguments else IP_ADDRESSES


class LanAddressTest(unittest.TestCase):
    def test_the_address_chosen_and_the_others_named(self):
        for what, interfaces, sources, chosen, others in CHOICES:
            with self.subTest(what):
                self.assertEqual(lan_address.choose(interfaces, sources), (chosen, others))

    def test_interfaces_as_ip_lists_them(self):
        with mock.patch.object(lan_address, "ip_json", fake_ip_json):
            interfaces = lan_address.machine_interfaces()
        self.assertEqual(interfaces, [
            Interface("lo", False, False, []),
            Interface("wlan0", False, True, ["192.168.1.23"]),
            Interface("tun0", True, False, ["10.8.0.2"]),
            Interface("eth0", False, False, []),
        ])
        self.assertEqual(lan_address.choose(interfaces, ("10.8.0.2", None)),
                         ("192.168.1.23", ["10.8.0.2"]))


if __name__ == "__main__":
    unittest.main()
