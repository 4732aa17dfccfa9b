"""The example host's contract, through the DLL: one call a line in, results and messages out."""

import time

import pytest

from .host import HostError


def test_calls_print_their_result_and_out_values(host):
    assert host.get_ostype() == (0, ["x86"])
    assert host.put_port(0).result == 1
    assert host.put_rtspServerPort(8554).result == 0
    assert host.get_rtspServerPort() == (0, [8554])
    assert host.get_pluginVersion() == (0, ["1.17.0"])
    assert host.put_username("管理员 admin").result == 0
    assert host.put_username('ad"min').result == 1
    assert host.put_ip(None).result == 1
    assert host.SetVideoZoom(2.5).result == 0
    assert host.getRegionInvasionPos(0, 8).outs == [[0] * 8]


def test_a_bad_line_is_named_and_the_host_goes_on(host):
    for line, member in [("no_such_member 1", "no_such_member"), ('put_password "secret', "put_password"),
                         ("put_port 1 2", "put_port"), ("put_port eighty", "put_port")]:
        with pytest.raises(HostError):
            host.call_line(line)
        assert any(text.startswith(f"? {member}:") for text in host.output)
    assert not any("secret" in text for text in host.output), "an argument was repeated"
    assert host.get_ostype().out == "x86"


def test_wait_pauses_the_input(host):
    host.get_ostype()
    started = time.monotonic()
    host.send_line("wait 300")
    host.get_ostype()
    assert time.monotonic() - started >= 0.3


def test_the_other_browser_kind_gets_the_players_own_texts(start_host):
    host = start_host("--browser", "other")
    assert host.get_iepluginversion() == (0, ["1.17.0"])
    assert host.get_pluginVersion() == (0, ["1.17.0"])
    assert host.get_bIEProtectedMode() == (0, [0])


def test_a_prefix_addresses_one_of_several_players_and_stats_count_the_process(start_host):
    host = start_host("--players", "2")
    assert host.call_line("@1 put_rtspServerPort 8554").result == 0
    assert host.put_rtspServerPort(8555).result == 0
    assert host.call_line("@1 get_rtspServerPort") == (0, [8554])
    assert host.call_line("@0 get_rtspServerPort") == (0, [8555])
    for line in ["@2 get_ostype", "@x get_ostype", "@-1 get_ostype"]:
        with pytest.raises(HostError):
            host.call_line(line)
    host.send_line("")  # an empty line is passed over, not waited for
    private_bytes, handles, threads, _gdi, user, keys = host.stats().outs
    assert private_bytes > 1 << 20 and handles > keys > 0 and threads > 0 and user >= 4
