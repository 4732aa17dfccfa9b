"""The shortest road through the whole product."""

import pytest



@pytest.mark.skip(reason="live view is not built yet")
def test_live_picture_moves(desktop, host, camera):
    host.play(camera)
    seen = desktop.wait_for_motion(count=5)

    (stream,) = camera.accepted("stream")
    assert seen == sorted(seen)
    assert set(seen) <= {picture.number for picture in stream.pictures}
