package com.pellomirca.quorvantile;

import java.awt.image.BufferedImage;
import java.io.IOException;
import java.nio.file.Path;
import javax.imageio.ImageIO;

/** Comparisons of RGBA pictures of one size (rows top to bottom), channel levels 0 to 255. */
final class Pictures {
    private Pictures() {}

    /** Tiles of this many pixels a side: a sprite missing from a tile shows in that tile's mean. */
    static final int TILE = 40;

    /** The summed difference of the three colour channels of the pixel at byte offset i. */
    private static int pixelDifference(byte[] a, byte[] b, int i) {
        int d = 0;
        for (int c = 0; c < 3; ++c) d += Math.abs((a[i + c] & 0xff) - (b[i + c] & 0xff));
        return d;
    }

    /** The mean difference of the colour channels over the whole picture, in levels. */
    static double meanDifference(byte[] a, byte[] b) {
        if (a.length != b.length || a.length == 0) return Double.POSITIVE_INFINITY;
        long sum = 0;
        for (int i = 0; i < a.length; i += 4) sum += pixelDifference(a, b, i);
        return sum / (a.length / 4 * 3.0);
    }

    /** The largest mean difference of the colour channels in any TILE x TILE tile. */
    static double worstTileDifference(byte[] a, byte[] b, int width, int height) {
        if (a.length != b.length || a.length != width * height * 4) return Double.POSITIVE_INFINITY;
        double worst = 0;
        for (int y0 = 0; y0 < height; y0 += TILE)
            for (int x0 = 0; x0 < width; x0 += TILE) {
                long sum = 0, pixels = 0;
                for (int y = y0; y < Math.min(height, y0 + TILE); ++y)
                    for (int x = x0; x < Math.min(width, x0 + TILE); ++x, ++pixels) sum += pixelDifference(a, b, (y * width + x) * 4);
                worst = Math.max(worst, sum / (pixels * 3.0));
            }
        return worst;
    }

    /** The standard deviation of the channel levels: near 0 for a picture of one colour. */
    static double spread(byte[] a) {
        double sum = 0, squares = 0;
        long n = 0;
        for (int i = 0; i < a.length; i += 4)
            for (int c = 0; c < 3; ++c, ++n) {
                int v = a[i + c] & 0xff;
                sum += v;
                squares += (double) v * v;
            }
        if (n == 0) return 0;
        double mean = sum / n;
        return Math.sqrt(Math.max(0, squares / n - mean * mean));
    }

    /** Whether the pixels from index `from` up to `to` (pixel indices, not bytes) are all of one colour. */
    static boolean isFlat(byte[] rgba, int from, int to) {
        for (int p = from + 1; p < to; ++p)
            for (int c = 0; c < 3; ++c)
                if (rgba[p * 4 + c] != rgba[from * 4 + c]) return false;
        return true;
    }

    /** Writes an RGBA picture as an opaque PNG, to look at what was drawn. */
    static void writePng(byte[] rgba, int width, int height, Path file) throws IOException {
        BufferedImage image = new BufferedImage(width, height, BufferedImage.TYPE_INT_RGB);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                int i = (y * width + x) * 4;
                image.setRGB(x, y, (rgba[i] & 0xff) << 16 | (rgba[i + 1] & 0xff) << 8 | (rgba[i + 2] & 0xff));
            }
        ImageIO.write(image, "png", file.toFile());
    }
}
