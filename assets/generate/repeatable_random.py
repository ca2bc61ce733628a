"""A small random sequence of our own, so every run of the generator draws the
same numbers on every Python version and machine."""


class RepeatableRandom:
    _MULTIPLIER = 6364136223846793005
    _INCREMENT = 1442695040888963407
    _MASK = (1 << 64) - 1

    def __init__(self, seed: int):
        self._state = seed & self._MASK
        self.uniform()

    def uniform(self, low: float = 0.0, high: float = 1.0) -> float:
        """A value in [low, high), from the top 53 bits of a 64-bit LCG."""
        self._state = (self._state * self._MULTIPLIER + self._INCREMENT) & self._MASK
        return low + (high - low) * ((self._state >> 11) / float(1 << 53))

    def integer(self, low: int, high: int) -> int:
        """A whole number in [low, high]."""
        return min(high, low + int(self.uniform() * (high - low + 1)))
