package android.content.res;
public final class AssetManager implements AutoCloseable {
    public String[] list(String path) throws java.io.IOException { throw new RuntimeException("stub"); }
    public java.io.InputStream open(String fileName) throws java.io.IOException { throw new RuntimeException("stub"); }
    public void close() {}
}
