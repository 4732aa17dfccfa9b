"""Checks Basic and Digest credentials."""

import base64
import hashlib
import re
import secrets

_REALM = "Test Camera"
_OPAQUE = "made-up-opaque"


def _md5(*fields):
    return hashlib.md5(":".join(fields).encode("latin-1")).hexdigest()


class Doorman:
    """Remembers its nonces, since the older stream answers a challenge on a new connection."""

    def __init__(self, options):
        self._options = options
        self._nonces = set()

    def challenge(self):
        """A value for WWW-Authenticate."""
        if "Digest" not in self._options.logins:
            return f'Basic realm="{_REALM}"'
        nonce = secrets.token_hex(16)
        self._nonces.add(nonce)
        qop = f'qop="{self._options.qop}", ' if self._options.qop else ""
        return f'Digest realm="{_REALM}", {qop}nonce="{nonce}", opaque="{_OPAQUE}"'

    def admits(self, head):
        options = self._options
        scheme, _, credentials = head.headers.get("Authorization", "").partition(" ")
        if scheme not in options.logins:
            return not options.logins
        if scheme == "Basic":
            return credentials == base64.b64encode(f"{options.user}:{options.password}".encode()).decode()
        return self._is_right_digest(head, credentials)

    def _is_right_digest(self, head, credentials):
        options = self._options
        fields = {key: value.strip('"') for key, value in re.findall(r'(\w+)=("[^"]*"|[^,]*)', credentials)}
        nonce, uri = fields.get("nonce"), fields.get("uri")
        if nonce not in self._nonces or uri not in (head.target, head.path):
            return False
        protection = (fields.get("nc", ""), fields.get("cnonce", ""), options.qop) if options.qop else ()
        secret = _md5(options.user, _REALM, options.password)
        response = _md5(secret, nonce, *protection, _md5(head.method, uri))
        expected = {"username": options.user, "realm": _REALM, "opaque": _OPAQUE, "response": response}
        return expected.items() <= fields.items()
