"""Screenshots as pixels, in device pixels (a page at device scale 2 gives twice the size).

Decoding is Pillow's (Debian's python3-pil)."""

import io

try:
    from PIL import Image as _pil, ImageChops as _chops
except ImportError as error:  # pragma: no cover - a setup problem, said plainly
    raise ImportError("the browser tests decode screenshots with Pillow: "
                      "apt-get install python3-pil") from error


class Image:
    def __init__(self, pil_image):
        self._image = pil_image.convert("RGBA")
        self.width, self.height = self._image.size

    @classmethod
    def from_png(cls, data):
        with _pil.open(io.BytesIO(data)) as image:
            image.load()
            return cls(image)

    @property
    def size(self):
        return self.width, self.height

    @property
    def pil(self):
        """The RGBA Pillow image itself, for analyses of one's own (leave it unchanged)."""
        return self._image

    def rgba(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise IndexError(f"({x}, {y}) is outside {self.width}x{self.height}")
        return self._image.getpixel((x, y))

    def pixel(self, x, y):
        """(r, g, b) of the device pixel at column x, row y."""
        return self.rgba(x, y)[:3]

    def _mask(self, colour, tolerance):
        bands = self._image.split()[:3]
        mask = None
        for band, value in zip(bands, colour):
            low, high = value - tolerance, value + tolerance
            match = band.point(lambda v, low=low, high=high: 255 if low <= v <= high else 0)
            mask = match if mask is None else _chops.multiply(mask, match)
        return mask

    def count(self, colour, tolerance=0):
        """How many pixels are `colour` (r, g, b), each channel within `tolerance`."""
        return self._mask(colour, tolerance).histogram()[255]

    def bbox(self, colour, tolerance=0):
        """(left, top, right, bottom), right and bottom exclusive, of the pixels of `colour`;
        None when there are none."""
        return self._mask(colour, tolerance).getbbox()

    def crop(self, left, top, right, bottom):
        return Image(self._image.crop((left, top, right, bottom)))

    def colours(self):
        """{(r, g, b): count} of every colour present."""
        return {rgba[:3]: n for n, rgba in self._image.getcolors(self.width * self.height)}

    def save(self, path):
        """Write a PNG, e.g. to look at when a test fails."""
        self._image.save(path, "PNG")
